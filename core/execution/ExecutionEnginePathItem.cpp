/*
 * Takes one planned path from its recorded evidence to an outcome, stopping at the first check
 * that does not hold. The work splits in two: preparation checks placement, identity on disk,
 * recorded conditions and contents, and the removal step then looks at processes and the live
 * brake before anything is moved or deleted. An item with no owners, rule or plug-in target comes
 * out of preparation as a ClearedPath, which a batch can carry out later; one that has any of
 * these goes through to removal within the same call. Both ways end in removeOnDisk. The zones and
 * the removal session of a batch, and the links unlinked so far in the run, are engine state
 * shared between items, so the result for one item can depend on those removed before it.
 */
#include <algorithm>
#include <variant>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/duplicates/DuplicateVerifier.h"
#include "core/execution/ExecutionEngine.h"
#include "core/execution/PlanRemovalPlaces.h"
#include "core/execution/RemovalReasons.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/PathPolicy.h"
#include "core/model/CleanupRuleKind.h"
#include "core/model/ProviderIDs.h"
#include "core/protection/RemovalGate.h"
#include "core/removal/PartialRemovalError.h"
#include "core/removal/SafeRemover.h"
#include "core/rules/ProcessBlockers.h"
#include "core/system/ProcessOwnerMatching.h"

namespace qm {

namespace {

using Outcome = ItemOutcome;

// The argument serves for its type alone: its value is not compared, so a method that carried data
// would match whatever that data was.
bool isMethod(const PlanItem& item, auto method) { return std::holds_alternative<decltype(method)>(item.method.value); }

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
    // An item that vanished has nothing left to remove and counts as skipped; with another error,
    // such as a denied look, it may still be there, so the outcome is a failure.
    if (const auto* fileSystem = dynamic_cast<const FileSystemError*>(&error)) {
        if (std::holds_alternative<FileSystemError::NotFound>(fileSystem->value())) {
            return ItemOutcome::skipped(L::exec::reasonGone());
        }
    }
    return ItemOutcome::failed(ExecutionEngine::errorMessage(error));
}

// Whether every entry beside the item that its source judged it by is still the one it read. One
// that cannot be looked at now (denied, a loop of links) may be there: it holds nothing.
bool stillUnchanged(const ExecutionPrecondition::EntriesUnchanged& recorded) {
    // With no entries recorded this holds, since there is nothing that could have changed.
    return std::ranges::all_of(recorded.entries, [](const auto& entry) {
        std::optional<FileIdentity> current;
        try {
            current = lstatIdentityUnlessMissing(entry.path);
        } catch (const FileSystemError&) {
            return false;
        }
        // When either side is missing, both must be. An entry recorded as absent and still absent
        // passes; one recorded as absent that exists now, or recorded as present and gone now,
        // fails.
        if (!entry.identity || !current) return !entry.identity && !current;
        return entry.identity->matches(*current);
    });
}

// The reason followed by where entries changed during removal were kept under another name.
LocalizedMessage withKeptAside(const LocalizedMessage& reason, const std::vector<std::string>& keptAside) {
    if (keptAside.empty()) return reason;
    std::string places;
    // Two places /a/x and /a/y come out as "/a/x, /a/y"; the separator is put before a place once
    // the text is no longer empty.
    for (const auto& place : keptAside) places += (places.empty() ? "" : ", ") + place;
    return LocalizedMessage::joined({reason, L::exec::reasonKeptUnderOtherName(places)}, " ");
}

}  // namespace

// Carries out an item by itself. Preparation answers OwnTurn just for a batch, so with false
// passed here the result is either a ClearedPath or an outcome, which the last std::get relies on:
// it would throw on anything else. The null index makes removeCleared take its own look at the
// processes.
ItemOutcome ExecutionEngine::removePathItem(const PlanItem& item, const std::string& path,
                                            const ExecutionOptions& options) {
    auto prepared = preparePathItem(item, path, options, false);
    if (const auto* cleared = std::get_if<ClearedPath>(&prepared))
        return removeCleared(item, *cleared, options, nullptr);
    return std::get<ItemOutcome>(std::move(prepared));
}

// Runs the checks from cheap to costly, with the walk of the contents last. With inBatch set
// nothing is removed here: an item comes back cleared, refused or marked for its own turn. Without
// it the item may already be gone on return, through the privileged remover or
// removeAfterLastLooks, and the outcome says so.
ExecutionEngine::Preparation ExecutionEngine::preparePathItem(const PlanItem& item, const std::string& path,
                                                              const ExecutionOptions& options, bool inBatch) {
    // Identity and review must both be present before going on: the methods called below
    // dereference them without asking again.
    if (!item.identity) return Outcome::skipped(L::exec::reasonNoIdentity());
    const FileIdentity recorded = *item.identity;
    if (!item.reviewed) return Outcome::skipped(L::exec::reasonReviewedContentsMissing());
    PathPlacement placement;
    if (auto reason = placementRefusal(item, path, options, placement)) return Outcome::skipped(std::move(*reason));

    // This branch returns before the looks on disk below, so the request carries the recorded
    // identity and the review along with the path.
    if (isMethod(item, DeletionMethod::PrivilegedDelete{})) {
        if (inBatch) return OwnTurn{};
        if (const auto process = processRunningFrom(path, services_.processes->processesExecutableWithin(path))) {
            return Outcome::skipped(L::exec::reasonRunningFromInside(process->name, process->pid));
        }
        if (!options.privileged) return Outcome::skipped(L::exec::reasonHelperUnavailable());
        return options.privileged->removePrivileged(
            {item, path, recorded, *item.reviewed, services_.user.uid, options.alwaysKeep, options.livePolicy});
    }

    const auto& home = services_.user.homeDirectory;
    const auto locations = pluginLocationsOf(options);
    if (!isAllowed(path, removalRoots(placement.target.has_value(), options, locations, home))) {
        return Outcome::skipped(placement.target ? L::exec::reasonPluginFolderNotAllowed()
                                                 : L::exec::reasonOutsideAllowedRoots());
    }
    if (auto outcome = onDiskRefusal(path, recorded, options)) return std::move(*outcome);
    const bool plain = placement.owners.empty() && !placement.unit && !placement.target;
    // These items depend on things that another removal in the batch may change between
    // preparation and carrying out. If a duplicate's survivor were confirmed now and then removed
    // by an earlier item of the batch, the confirmation would no longer hold when the duplicate's
    // turn came.
    if (inBatch && (!plain || item.duplicate || !item.preconditions.empty())) return OwnTurn{};
    if (auto reason = recordedChecksRefusal(item, path, recorded)) return Outcome::skipped(std::move(*reason));
    return removeAfterLastLooks(item, path, recorded, placement, options);
}

// Both the zones and the allowed roots are built from this one answer, so a path is placed and
// permitted by the same locations.
PluginLocations ExecutionEngine::pluginLocationsOf(const ExecutionOptions& options) const {
    return options.pluginLocations.value_or(PluginLocations{services_.user.homeDirectory, "/"});
}

// Returns the reason to refuse, or nothing once placement is filled in. On a refusal placement may
// be half filled, with a target but no unit or owners yet, so it is to be read just when no reason
// came back.
std::optional<LocalizedMessage> ExecutionEngine::placementRefusal(const PlanItem& item, const std::string& path,
                                                                  const ExecutionOptions& options,
                                                                  PathPlacement& placement) {
    const auto& home = services_.user.homeDirectory;
    const ReviewedContent& reviewed = *item.reviewed;
    // A batch's items are placed by the zones read as it began; an item alone reads its own.
    std::unique_ptr<const PlanPluginRules::Zones> ownZones;
    // ownZones owns what zones refers to when there is no batch, so it has to live as long as
    // places does. In a batch it stays null and is not dereferenced.
    if (!batchZones_) ownZones = services_.pluginRules->zones(pluginLocationsOf(options));
    const PlanPluginRules::Zones& zones = batchZones_ ? *batchZones_->plugins : *ownZones;
    const PlanRemovalPlaces places(
        zones,
        [&](std::string_view asked) {
            return batchZones_ ? batchZones_->rules(asked) : services_.cleanupRules->zoneRestriction(asked, home);
        },
        *services_.cleanupRules, home);
    // One sign is enough. An item from another provider that carries bundle evidence is still put
    // to the gate as a bundle.
    const bool posesAsBundle = item.providerID == ProviderIDs::pluginCleaner ||
                               reviewed.role == ContentRole::pluginBundle || item.pluginBundle;
    const RemovalAsk ask{path, item.providerID, isMethod(item, DeletionMethod::MoveToTrash{}), posesAsBundle};
    const RemovalGate gate(services_.protection, places);

    const auto placed = gate.placement(ask);
    if (const auto* refusal = std::get_if<RemovalRefusal>(&placed)) return RemovalReasons::ofRun(*refusal);
    placement.target = places.target(path);
    if (const auto& target = placement.target) {
        // Evidence missing from the item is passed on as an empty optional, so the verifier is
        // asked in that case too.
        if (auto reason =
                services_.pluginRules->verifyEvidence(optionalOf(item.pluginBundle), *target, *item.identity)) {
            return wrapped(*reason);
        }
        if (!reviewedAs(reviewed, ContentRole::pluginBundle)) return wrapped(L::exec::reasonNotInspectedAsPlugin());
        if (auto reason = checkPluginReview(item, *target, options)) return wrapped(*reason);
    }
    // The gate is asked in two steps, with the plug-in checks between them: an item whose bundle
    // evidence does not hold is refused for that reason, ahead of any protection reason.
    if (auto refusal = gate.protectionRefusal(std::get<RemovalGate::Placed>(placed))) {
        return RemovalReasons::ofRun(*refusal);
    }
    // The owners recorded in the plan are a starting value. Where a cleanup rule covers the path,
    // the owners worked out from the rule for this user replace them below, so a list gone stale
    // in the plan has no effect there.
    placement.unit = places.unit(path);
    placement.owners = item.owners ? *item.owners : std::vector<ProcessOwner>{};
    if (const auto& unit = placement.unit) {
        if (auto reason = services_.cleanupRules->validate(optionalOf(item.cleanupRule), *unit, *item.identity)) {
            return wrapped(*reason);
        }
        if (!reviewedAs(reviewed, contentRole(unit->kind))) return wrapped(L::exec::reasonNotInspectedPerRule());
        placement.owners = services_.ruleChecks->owners(*unit, services_.user.uid);
    }
    return std::nullopt;
}

// Compares what is on disk now with the recorded identity. The folders above the item are checked
// for links first, because a link there would lead the same path to another place; the item itself
// is read without following a link.
std::optional<ItemOutcome> ExecutionEngine::onDiskRefusal(const std::string& path, const FileIdentity& recorded,
                                                          const ExecutionOptions& options) {
    FileIdentity current;
    try {
        if (const auto link = PathPolicy::symlinkedComponent(parentFolderPath(path), options.trustedRoot)) {
            return Outcome::skipped(L::exec::reasonSymlinkAppeared(*link));
        }
        current = lstatIdentity(path);
    } catch (const std::exception& error) {
        return lookupFailure(error);
    }
    // The device is compared first, so that another volume now mounted at the path gets its own
    // reason instead of the general one for a changed item.
    if (current.device != recorded.device) return Outcome::skipped(L::exec::reasonVolumeChanged());
    if (!recorded.matches(current)) return Outcome::skipped(L::exec::reasonItemChanged());
    // The flag is taken from the identity just read, not from the recorded one. A dataless file
    // has its name and attributes here but its contents are not on the disk.
    if (current.flags & FileIdentity::datalessFlag) return Outcome::skipped(L::exec::reasonCloudPlaceholder());
    return std::nullopt;
}

std::optional<LocalizedMessage> ExecutionEngine::recordedChecksRefusal(const PlanItem& item, const std::string& path,
                                                                       const FileIdentity& recorded) const {
    if (item.duplicate) {
        try {
            // A survivor that does not match and one that could not be read give different
            // reasons, but either way the duplicate stays.
            if (!DuplicateVerifier(1, nullptr).reverify(*item.duplicate, path, recorded)) {
                return L::exec::reasonSurvivorNotConfirmed();
            }
        } catch (const std::exception& error) {
            return L::exec::reasonSurvivorReverifyFailed(errorMessage(error));
        }
    }
    // The first condition that fails decides. Recorded entries are compared right here; other
    // kinds need the check supplied by the services, and without one the item is refused, not let
    // through.
    for (const auto& precondition : item.preconditions) {
        if (const auto* entries = std::get_if<ExecutionPrecondition::EntriesUnchanged>(&precondition.value)) {
            if (!stillUnchanged(*entries)) return L::exec::reasonRuleCheckChanged();
            continue;
        }
        if (!services_.checkPrecondition) return L::exec::reasonNotInspectedPerRule();
        if (auto problem = services_.checkPrecondition(precondition, planTargets_)) {
            return LocalizedMessage::verbatim(std::move(*problem));
        }
    }
    return std::nullopt;
}

// Asks owners to quit, walks the contents, runs the rule and bundle checks, and then looks at
// processes again. The walk can take a while, and a program may start during it, so a look taken
// before it is not enough to remove on.
ExecutionEngine::Preparation ExecutionEngine::removeAfterLastLooks(const PlanItem& item, const std::string& path,
                                                                   const FileIdentity& recorded,
                                                                   const PathPlacement& placement,
                                                                   const ExecutionOptions& options) {
    // The names bind in the order in which PathPlacement declares its members: reordering those
    // means changing this line too.
    const auto& [target, unit, owners] = placement;
    // Owners may be asked to quit before the contents are read. An item with neither owners nor a
    // rule has nothing to ask: its only look is the same one taken after the contents below.
    if (!owners.empty() || unit) {
        if (auto reason = checkOwners(owners, item.softRestrictions, path, options, true, unit.has_value())) {
            return Outcome::skipped(*reason);
        }
    }
    const auto executable = item.pluginBundle ? std::optional(item.pluginBundle->info.executable) : std::nullopt;
    if (target) {
        // A blocker that is already running spares the walk. The same question is put again after
        // it, with a newer snapshot.
        const auto blockers =
            services_.pluginRechecks->processBlockers(*target, executable, services_.processes->snapshot());
        if (!blockers.empty()) return Outcome::skipped(wrapped(blockers.front()));
    }
    // A move to the Trash keeps the item whole: no entry is looked up in the manifest then, but
    // by a rule's or a bundle's checks.
    const bool keepsManifest = !isMethod(item, DeletionMethod::MoveToTrash{}) || unit || target;
    // A verified result may carry an empty manifest: that happens when keepsManifest is false and
    // this run has unlinked nothing so far.
    auto verification = verifyContents(path, *item.reviewed, options, keepsManifest);
    if (const auto* refused = std::get_if<Verification::Refused>(&verification.value))
        return Outcome::skipped(refused->reason);
    auto& verified = std::get<Verification::Verified>(verification.value);
    // The process look and the brake are left to removeCleared, since time may pass in a batch
    // before the item's turn.
    if (owners.empty() && !unit && !target) return ClearedPath{path, recorded, std::move(verified.manifest)};
    if (unit) {
        if (auto reason = checkCleanupRule(item, *unit, verified.manifest, verified.inspection)) {
            // A rule check cut short by cancelling may also answer with a reason, so the flag is
            // read before that reason is reported as a refusal.
            if (cancelFlag_->isRaised()) return Outcome{ItemOutcome::Cancelled{}};
            return Outcome::skipped(*reason);
        }
    }
    if (target) {
        if (auto reason =
                services_.pluginRechecks->recheckBundle(item, *target, verified.manifest, verified.inspection)) {
            return Outcome::skipped(wrapped(*reason));
        }
    }
    // One table serves every last look: read moments apart, a second read would tell nothing new.
    const auto snapshot = processLook(owners, path, unit.has_value() || target.has_value());
    if (auto reason = ownerRefusal(owners, snapshot, path, unit.has_value())) return Outcome::skipped(*reason);
    if (const auto name = firstRunningOwner(owners, snapshot.processes)) {
        return Outcome::skipped(L::exec::reasonOwnerRunningNow(*name));
    }
    if (unit) {
        const auto blockers = CleanupRules::processBlockers(*unit, verified.manifest, snapshot, services_.user.uid,
                                                            services_.user.homeDirectory, *services_.processes);
        if (!blockers.empty()) return Outcome::skipped(wrapped(blockers.front()));
    }
    if (target) {
        const auto blockers = services_.pluginRechecks->processBlockers(*target, executable, snapshot);
        if (!blockers.empty()) return Outcome::skipped(wrapped(blockers.front()));
        if (auto reason = checkPluginReview(item, *target, options)) return Outcome::skipped(wrapped(*reason));
    }
    // The brake is asked after the walk and the process looks, so that as little time as possible
    // lies between its answer and the removal.
    if (auto reason = liveBrakeReason(item, options)) return Outcome::skipped(wrapped(*reason));
    return removeOnDisk(item, path, recorded, verified.manifest, options);
}

// Last step for a plain item, alone or in a batch. The index can spare a full process look but
// does not refuse by itself: if it lists nothing inside the path the look is left out, and if it
// lists a program there, a fresh snapshot is taken and decides. A null index means a fresh
// snapshot too.
ItemOutcome ExecutionEngine::removeCleared(const PlanItem& item, const ClearedPath& cleared,
                                           const ExecutionOptions& options, const ExecutableIndex* look) {
    if (look == nullptr || !look->within(cleared.path).empty()) {
        const auto snapshot = processLook({}, cleared.path, false);
        if (auto reason = ownerRefusal({}, snapshot, cleared.path, false)) return Outcome::skipped(*reason);
    }
    if (auto reason = liveBrakeReason(item, options)) return Outcome::skipped(wrapped(*reason));
    return removeOnDisk(item, cleared.path, cleared.recorded, cleared.manifest, options);
}

ItemOutcome ExecutionEngine::removeOnDisk(const PlanItem& item, const std::string& path, const FileIdentity& recorded,
                                          const MeasurementResult::Manifest& manifest,
                                          const ExecutionOptions& options) {
    try {
        if (isMethod(item, DeletionMethod::MoveToTrash{})) {
            return ItemOutcome{ItemOutcome::MovedToTrash{SafeRemover::moveToTrash(
                path, recorded, options.trustedRoot, TrashOwner{services_.user.homeDirectory, services_.user.uid})}};
        }
        // Trash emptying deletes in the same way as a permanent removal. A privileged item was
        // answered in preparePathItem, so methods that get here and are neither of these are
        // skipped with their title in the reason.
        if (!isMethod(item, DeletionMethod::PermanentDelete{}) && !isMethod(item, DeletionMethod::EmptyTrash{})) {
            return ItemOutcome::skipped(L::exec::reasonMethodNotForPath(item.method.title()));
        }
        // The links removed are noted in unlinked_, which verifyContents uses to count them back
        // for later items and carryOut uses to tell whether an earlier walk still holds. The
        // session is the one lent by carryOut while a batch is being carried out.
        return outcomeOfRemoval(
            SafeRemover::removePermanently(path, recorded, manifest, options.trustedRoot, &unlinked_, batchRemovals_));
    } catch (const PartialRemovalError& error) {
        // Part of the item is already gone, so the outcome keeps the bytes freed and the number of
        // entries left. Handlers are tried in order, and this one has to stand before the general
        // one for those figures to be reported.
        const auto& stats = error.stats();
        return ItemOutcome{ItemOutcome::PartiallyRemoved{
            ByteCount{stats.bytesRemoved}, error.left(),
            withKeptAside(
                L::exec::reasonRemovalStoppedAtError(stats.entriesRemoved(), error.error().message(), error.left()),
                stats.keptAside)}};
    } catch (const std::exception& error) {
        return ItemOutcome::failed(errorMessage(error));
    }
}

// A removal that ended without an error can still be partial, when it met entries that were not in
// the review and left them. With 500 bytes removed and 3 such entries kept, the outcome is
// PartiallyRemoved with 500 bytes and 3 left; with none kept it is Removed with 500 bytes.
ItemOutcome ExecutionEngine::outcomeOfRemoval(const RemovalStats& stats) {
    if (stats.keptUnreviewed == 0) return ItemOutcome{ItemOutcome::Removed{ByteCount{stats.bytesRemoved}}};
    return ItemOutcome{ItemOutcome::PartiallyRemoved{
        ByteCount{stats.bytesRemoved}, stats.keptUnreviewed,
        withKeptAside(L::exec::reasonKeptDuringRemoval(stats.keptUnreviewed), stats.keptAside)}};
}

}  // namespace qm
