#include <variant>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/execution/DeletionPlanner.h"
#include "core/execution/ExecutionEngine.h"
#include "core/fs/DuplicateVerifier.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/PartialRemovalError.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/SafeRemover.h"
#include "core/model/CleanupRuleKind.h"
#include "core/protection/ProcessOwnerMatching.h"
#include "core/rules/ProcessBlockers.h"
#include "core/scan/CandidateFactorySteps.h"

namespace qm {

namespace {

using CandidateFactory::Steps::hiddenHomeCleanup;
using CandidateFactory::Steps::pluginCleaner;
using Outcome = ItemOutcome;

bool isMethod(const PlanItem& item, auto method) {
    return std::holds_alternative<decltype(method)>(item.method.value);
}

template <class T>
std::optional<T> optionalOf(const OutOfLine<T>& value) {
    if (!value) return std::nullopt;
    return *value;
}

// Inspected in the role given, with nothing exempted.
bool reviewedAs(const ReviewedContent& reviewed, ContentRole role) {
    return reviewed.role == role && reviewed.exemptions.empty();
}

// A file-system error met while the item is looked up: gone when it vanished, otherwise failed.
ItemOutcome lookupFailure(const std::exception& error) {
    if (const auto* fileSystem = dynamic_cast<const FileSystemError*>(&error)) {
        if (std::holds_alternative<FileSystemError::NotFound>(fileSystem->value())) {
            return ItemOutcome::skipped(L::exec::reasonGone());
        }
    }
    return ItemOutcome::failed(ExecutionEngine::errorMessage(error));
}

// The reason followed by where entries changed during removal were kept under another name.
LocalizedMessage withKeptAside(const LocalizedMessage& reason, const std::vector<std::string>& keptAside) {
    if (keptAside.empty()) return reason;
    std::string places;
    for (const auto& place : keptAside) places += (places.empty() ? "" : ", ") + place;
    return LocalizedMessage::joined({reason, L::exec::reasonKeptUnderOtherName(places)}, " ");
}

}  // namespace

ItemOutcome ExecutionEngine::removePathItem(const PlanItem& item, const std::string& path,
                                            const ExecutionOptions& options) {
    const auto& home = services_.user.homeDirectory;
    if (!item.identity) return Outcome::skipped(L::exec::reasonNoIdentity());
    const FileIdentity recorded = *item.identity;
    if (!item.reviewed) return Outcome::skipped(L::exec::reasonReviewedContentsMissing());
    const ReviewedContent& reviewed = *item.reviewed;
    if (PathPolicy::normalized(path) != path) return Outcome::skipped(L::planner::reasonInvalidPath());
    if (PathPolicy::isProtected(path)) return Outcome::skipped(L::planner::reasonSystemLocation());

    // Placement: plug-in folders and cleanup-rule locations have their own owners.
    const auto locations = options.pluginLocations.value_or(PluginLocations{home, "/"});
    const auto target = services_.pluginRules->zone(path, locations);
    ProtectionDecision decision;
    if (target) {
        if (item.providerID != pluginCleaner) return Outcome::skipped(wrapped(L::planner::reasonPluginOnlyByPluginCleaner()));
        if (!isMethod(item, DeletionMethod::MoveToTrash{})) return Outcome::skipped(wrapped(L::planner::reasonPluginTrashOnly()));
        if (auto reason = services_.pluginRules->verifyEvidence(optionalOf(item.pluginBundle), *target, recorded)) {
            return Outcome::skipped(wrapped(*reason));
        }
        if (!reviewedAs(reviewed, ContentRole::pluginBundle)) {
            return Outcome::skipped(wrapped(L::exec::reasonNotInspectedAsPlugin()));
        }
        if (auto reason = checkPluginReview(item, *target, options)) return Outcome::skipped(wrapped(*reason));
        decision = services_.protection.decisionWithAllowance(target->path, target->allowance);
    } else {
        if (auto reason = services_.pluginRules->zoneBlocker(path, locations)) return Outcome::skipped(wrapped(*reason));
        if (item.providerID == pluginCleaner || reviewed.role == ContentRole::pluginBundle || item.pluginBundle) {
            return Outcome::skipped(L::exec::reasonNotPluginBundleHere());
        }
        decision = services_.protection.evaluate(path);
    }
    if (decision.isProtected) {
        return Outcome::skipped(DeletionPlanner::nowProtectedReason(
            decision.reasons.empty() ? LocalizedMessage::verbatim("") : decision.reasons.front()));
    }
    if (services_.protection.protectsInside(path)) {
        return Outcome::skipped(L::exec::reasonContainsProtectedOrAlwaysKeep());
    }
    if (auto reason = services_.cleanupRules->zoneRestriction(path, home)) return Outcome::skipped(wrapped(*reason));
    const auto unit = services_.cleanupRules->unit(path, home);
    std::vector<ProcessOwner> owners = item.owners ? *item.owners : std::vector<ProcessOwner>{};
    if (unit) {
        if (item.providerID != hiddenHomeCleanup) return Outcome::skipped(wrapped(L::planner::reasonOtherSourceHiddenFolder()));
        if (!isMethod(item, DeletionMethod::MoveToTrash{})) {
            return Outcome::skipped(wrapped(L::planner::reasonHiddenFolderTrashOnly()));
        }
        if (auto reason = services_.cleanupRules->validate(optionalOf(item.cleanupRule), *unit, recorded)) {
            return Outcome::skipped(wrapped(*reason));
        }
        if (!reviewedAs(reviewed, contentRole(unit->kind))) return Outcome::skipped(wrapped(L::exec::reasonNotInspectedPerRule()));
        owners = services_.ruleChecks->owners(*unit, services_.user.uid);
    }

    if (isMethod(item, DeletionMethod::PrivilegedDelete{})) {
        if (const auto process = processRunningFrom(path, services_.processes->processesExecutableWithin(path))) {
            return Outcome::skipped(L::exec::reasonRunningFromInside(process->name, process->pid));
        }
        if (!options.privileged) return Outcome::skipped(L::exec::reasonHelperUnavailable());
        return options.privileged->removePrivileged(
            {item, path, recorded, reviewed, services_.user.uid, options.alwaysKeep, options.livePolicy});
    }

    if (!isAllowed(path, removalRoots(target.has_value(), options, locations, home))) {
        return Outcome::skipped(target ? L::exec::reasonPluginFolderNotAllowed() : L::exec::reasonOutsideAllowedRoots());
    }

    // The item on disk: no link above it, and still the item reviewed.
    FileIdentity current;
    try {
        if (const auto link = PathPolicy::symlinkedComponent(parentFolderPath(path), options.trustedRoot)) {
            return Outcome::skipped(L::exec::reasonSymlinkAppeared(*link));
        }
        current = lstatIdentity(path);
    } catch (const std::exception& error) {
        return lookupFailure(error);
    }
    if (current.device != recorded.device) return Outcome::skipped(L::exec::reasonVolumeChanged());
    if (!recorded.matches(current)) return Outcome::skipped(L::exec::reasonItemChanged());
    if (current.flags & FileIdentity::datalessFlag) return Outcome::skipped(L::exec::reasonCloudPlaceholder());

    if (item.duplicate) {
        try {
            if (!DuplicateVerifier(1, nullptr).reverify(*item.duplicate, path, recorded)) {
                return Outcome::skipped(L::exec::reasonSurvivorNotConfirmed());
            }
        } catch (const std::exception& error) {
            return Outcome::skipped(L::exec::reasonSurvivorReverifyFailed(errorMessage(error)));
        }
    }
    for (const auto& precondition : item.preconditions) {
        if (!services_.checkPrecondition) return Outcome::skipped(L::exec::reasonNotInspectedPerRule());
        if (auto problem = services_.checkPrecondition(precondition, planTargets_)) {
            return Outcome::skipped(LocalizedMessage::verbatim(std::move(*problem)));
        }
    }

    // Running programs, then the contents, then the last looks right before the removal.
    if (auto reason = checkOwners(owners, item.softRestrictions, path, options, true, unit.has_value())) {
        return Outcome::skipped(*reason);
    }
    const auto executable = item.pluginBundle ? std::optional(item.pluginBundle->info.executable) : std::nullopt;
    if (target) {
        const auto blockers = services_.pluginRechecks->processBlockers(*target, executable, services_.processes->snapshot());
        if (!blockers.empty()) return Outcome::skipped(wrapped(blockers.front()));
    }
    auto verification = verifyContents(path, reviewed, options);
    if (const auto* refused = std::get_if<Verification::Refused>(&verification.value)) return Outcome::skipped(refused->reason);
    const auto& verified = std::get<Verification::Verified>(verification.value);
    if (unit) {
        if (auto reason = checkCleanupRule(item, *unit, verified.manifest, verified.inspection)) {
            if (cancelFlag_->isRaised()) return Outcome{ItemOutcome::Cancelled{}};
            return Outcome::skipped(*reason);
        }
    }
    if (target) {
        if (auto reason = services_.pluginRechecks->recheckBundle(item, *target, verified.manifest, verified.inspection)) {
            return Outcome::skipped(wrapped(*reason));
        }
    }
    const auto snapshot = processLook(owners, path, unit.has_value());
    if (auto reason = ownerRefusal(owners, snapshot, path, unit.has_value())) return Outcome::skipped(*reason);
    if (const auto name = firstRunningOwner(owners, snapshot.processes)) {
        return Outcome::skipped(L::exec::reasonOwnerRunningNow(*name));
    }
    if (unit) {
        const auto blockers = CleanupRules::processBlockers(*unit, verified.manifest, services_.processes->snapshot(),
                                                            services_.user.uid, home, *services_.processes);
        if (!blockers.empty()) return Outcome::skipped(wrapped(blockers.front()));
    }
    if (target) {
        const auto blockers = services_.pluginRechecks->processBlockers(*target, executable, services_.processes->snapshot());
        if (!blockers.empty()) return Outcome::skipped(wrapped(blockers.front()));
        if (auto reason = checkPluginReview(item, *target, options)) return Outcome::skipped(wrapped(*reason));
    }
    if (auto reason = liveBrakeReason(item, options)) return Outcome::skipped(wrapped(*reason));
    return removeOnDisk(item, path, recorded, verified.manifest, options);
}

ItemOutcome ExecutionEngine::removeOnDisk(const PlanItem& item, const std::string& path, const FileIdentity& recorded,
                                          const MeasurementResult::Manifest& manifest,
                                          const ExecutionOptions& options) const {
    try {
        if (isMethod(item, DeletionMethod::MoveToTrash{})) {
            return ItemOutcome{ItemOutcome::MovedToTrash{SafeRemover::moveToTrash(
                path, recorded, options.trustedRoot, TrashOwner{services_.user.homeDirectory, services_.user.uid})}};
        }
        if (!isMethod(item, DeletionMethod::PermanentDelete{}) && !isMethod(item, DeletionMethod::EmptyTrash{})) {
            return ItemOutcome::skipped(L::exec::reasonMethodNotForPath(item.method.title()));
        }
        return outcomeOfRemoval(SafeRemover::removePermanently(path, recorded, manifest, options.trustedRoot));
    } catch (const PartialRemovalError& error) {
        const auto& stats = error.stats();
        return ItemOutcome{ItemOutcome::PartiallyRemoved{
            ByteCount{stats.bytesRemoved}, error.left(),
            withKeptAside(L::exec::reasonRemovalStoppedAtError(stats.entriesRemoved(), error.error().message(), error.left()),
                          stats.keptAside)}};
    } catch (const std::exception& error) {
        return ItemOutcome::failed(errorMessage(error));
    }
}

ItemOutcome ExecutionEngine::outcomeOfRemoval(const RemovalStats& stats) {
    if (stats.keptUnreviewed == 0) return ItemOutcome{ItemOutcome::Removed{ByteCount{stats.bytesRemoved}}};
    return ItemOutcome{ItemOutcome::PartiallyRemoved{
        ByteCount{stats.bytesRemoved}, stats.keptUnreviewed,
        withKeptAside(L::exec::reasonKeptDuringRemoval(stats.keptUnreviewed), stats.keptAside)}};
}

}  // namespace qm
