/*
 * Looks at an already recorded candidate again and returns a copy whose restrictions, size and
 * rule evidence match the present state. Control runs in a fixed order: owners are completed,
 * restrictions that will be made again are dropped, process and place checks add fresh ones, and
 * then either the privileged helper or a local walk measures the item. Both routes end in
 * applyInspection when they succeed and leave a restriction when they fail. Repeats are merged
 * last, and a remaining restriction takes away the recommendation.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <type_traits>

#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/model/InspectionGapMessages.h"
#include "core/model/ProviderIDs.h"
#include "core/model/Uniqued.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/CandidateFactorySteps.h"
#include "core/system/ProcessOwnerMatching.h"

namespace qm::CandidateFactory {

namespace {

using namespace Steps;

// A simulator device has its folder in the candidate's location, while a path candidate carries it
// in its kind. Other kinds yield nothing, which makes reinspect return them as they are.
std::optional<std::string> reinspectedPath(const Candidate& candidate) {
    if (const auto* path = std::get_if<CandidateKind::Path>(&candidate.kind.value)) return path->path;
    if (std::holds_alternative<CandidateKind::SimulatorDevice>(candidate.kind.value)) return candidate.location;
    return std::nullopt;
}

bool hasPrivilegedDelete(const Candidate& candidate) {
    return std::ranges::any_of(candidate.availableMethods, [](const DeletionMethod& method) {
        return std::holds_alternative<DeletionMethod::PrivilegedDelete>(method.value);
    });
}

// Whether re-inspection makes the dependency again: the process running from inside the item is
// looked up afresh every time, a running owner's when a blocking owner with its action is known.
// Recognised by message key, so a source's own dependency is never taken for one of these.
bool isRecomputedDependency(const LocalizedMessage& message, const std::vector<ProcessOwner>& owners) {
    // The messages are built once with placeholder arguments because only their keys are compared.
    static const std::string insideKey = processRunningInsideMessage("", 0).key;
    static const std::string ownerKey = ownerRunningMessage("", 0, LocalizedMessage::verbatim("")).key;
    if (message.key == insideKey) return true;
    // The test for empty arguments must come first, as back() on an empty list is undefined.
    if (message.key != ownerKey || message.arguments().empty()) return false;
    return std::ranges::any_of(owners, [&message](const ProcessOwner& owner) {
        return owner.blocksRemoval && message.arguments().back() == LocalizedMessage::Argument::message(owner.action);
    });
}

// Whether re-inspection makes the restriction again, so the recorded one goes first. An
// `excluded` restriction stays: a source may have set it for a reason of its own that nothing
// here recomputes, and dropping it would make the item selectable; those made here again are
// merged with it as repeats.
bool isRecomputed(const Restriction& restriction, const std::vector<ProcessOwner>& owners) {
    return std::visit(
        [&owners](const auto& value) {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, Restriction::RunningProcess>) {
                // Without owners, ownerRestrictions has nothing to look up and could not bring the
                // record back, so it is kept.
                return !owners.empty();
            } else if constexpr (std::is_same_v<Case, Restriction::Dependency>) {
                return isRecomputedDependency(value.message, owners);
            } else {
                // These three come from the inspection and are added again by applyInspection or
                // by a failed look. Restriction types not named in this visit, NotDeletableHere
                // among them, stay as recorded.
                return std::is_same_v<Case, Restriction::ContainsProtectedItems> ||
                       std::is_same_v<Case, Restriction::InspectionIncomplete> ||
                       std::is_same_v<Case, Restriction::ContainsItemsToReview>;
            }
        },
        restriction.value);
}

// Replaces the filesystem evidence of one rule with new facts.
void replaceFacts(SharedVector<Evidence>& evidence, std::string_view rule, const std::vector<LocalizedMessage>& facts) {
    // Both conditions are needed: evidence of other rules, and evidence of this rule from a source
    // other than the filesystem, survives. With no new facts the old ones simply go.
    erase_if(evidence, [rule](const Evidence& entry) {
        return entry.ruleID && entry.ruleID->rawValue == rule &&
               std::holds_alternative<EvidenceSource::Filesystem>(entry.source.value);
    });
    for (const auto& fact : facts) {
        evidence.push_back(factEvidence(fact, rule));
    }
}

// Measures the item through the privileged helper. Size and inspection are replaced only by a
// complete answer; otherwise the recorded values stay and the added restriction says they could
// not be confirmed.
void inspectThroughHelper(const std::string& path, const ScanContext& context, Candidate& copy) {
    const auto incomplete = [&copy](LocalizedMessage reason) {
        copy.editRare().restrictions.push_back({Restriction::InspectionIncomplete{std::move(reason)}});
    };
    if (!context.privileged) {
        copy.editRare().restrictions.push_back(
            {Restriction::NotDeletableHere{L::core::provider::reinspectNeedsHelper()}});
        return;
    }
    PrivilegedInspecting::Answer answer;
    try {
        answer = context.privileged->inspect(path);
    } catch (...) {
        // Whatever broke the call, the user learns only that the helper could not look again.
        incomplete(L::core::provider::reinspectHelperFailed());
        return;
    }
    if (const auto* inspected = std::get_if<PrivilegedInspecting::Inspected>(&answer)) {
        copy.size = inspected->size;
        applyInspection(inspected->inspection, copy);
    } else if (const auto* refused = std::get_if<PrivilegedInspecting::Refused>(&answer)) {
        incomplete(helperFailedMessage(refused->reason));
    } else {
        incomplete(L::core::provider::reinspectHelperFailed());
    }
}

// Walks the item in this process and has the matching rule assess it afresh. The candidate must
// hold an inspection, which reinspect checks before calling, because it is dereferenced at once.
void inspectLocally(const std::string& path, const std::optional<CleanupUnit>& unit, bool isTarget,
                    const ScanContext& context, Candidate& copy) {
    const ContentInspection& recorded = *copy.inspection();
    const ContentRole role = walkRole(isTarget, unit, recorded.role);
    // Plug-in bundles and rule units are walked without exemptions, whatever was recorded; other
    // items keep the exemptions of their recorded inspection, so the new walk judges them by the
    // same standard.
    const std::set<ProtectionCategory> exemptions =
        (isTarget || unit) ? std::set<ProtectionCategory>{}
                           : std::set<ProtectionCategory>(recorded.exemptions.begin(), recorded.exemptions.end());
    // Nothing of the earlier assessment stands once the item cannot be looked at again.
    const auto giveUp = [&copy](Restriction restriction) {
        copy.editRare().restrictions.push_back(std::move(restriction));
        copy.editRare().cleanupRule.reset();
        copy.editRare().pluginBundle.reset();
    };
    std::optional<MeasurementResult> measurement;
    try {
        measurement = context.measure(path, role, exemptions, MeasureOptions::standard(), unit.has_value(), true);
    } catch (const std::exception& error) {
        giveUp({Restriction::InspectionIncomplete{inspectFailedMessage(error.what())}});
        return;
    }
    if (!measurement) {
        // It went away or became unreadable since the scan.
        giveUp({Restriction::NotDeletableHere{unreachableMessage(path)}});
        return;
    }
    // The identity is read after the walk, so a replacement made during it shows as well. A folder
    // deleted and created again under the same path normally has another inode; the file type also
    // counts because inode numbers can be reused. If either identity is absent, the comparison is
    // skipped.
    const auto current = lstatIdentityIfPresent(path);
    if (copy.identity && current &&
        (current->device != copy.identity->device || current->inode != copy.identity->inode ||
         current->fileType != copy.identity->fileType)) {
        copy.editRare().restrictions.push_back(
            {Restriction::NotDeletableHere{L::core::provider::reinspectReplacedSinceScan()}});
    }
    ContentInspection inspection = measurement->inspection;
    if (unit) {
        // The rule sees the full inspection, and only afterwards are the reviews it settled
        // removed. The other way round, it would judge findings already taken away. A walk without
        // a manifest is assessed with an empty one.
        const RuleAssessment assessment =
            context.cleanupRules->assess(*unit, measurement->manifest.value_or(MeasurementResult::Manifest{}),
                                         inspection, context.ruleEnvironment());
        inspection = withoutSettledReviews(inspection, assessment.settledReviewPaths);
        for (const auto& blocker : assessment.blockerMessages) {
            copy.editRare().restrictions.push_back({Restriction::Excluded{blocker}});
        }
        replaceFacts(copy.evidence, ruleID(unit->kind), assessment.factMessages);
        // Assigned even when empty, so evidence from the earlier assessment does not outlive a
        // rule that now has blockers.
        copy.editRare().cleanupRule = assessment.evidence;
    }
    if (isTarget) {
        // The bundle is assessed with the identity just read, which is empty if the item vanished
        // after the walk, not with the one recorded in the candidate.
        const auto review = context.pluginRules->assess(path, *context.pluginLocations, current, context.now(),
                                                        context.processes->snapshot());
        for (const auto& blocker : review.blockers)
            copy.editRare().restrictions.push_back({Restriction::Excluded{blocker}});
        replaceFacts(copy.evidence, "PC", review.facts);
        copy.editRare().pluginBundle = review.evidence;
        copy.editRare().pluginSummary = review.summary;
    } else {
        // An item that is no longer recognised as a plug-in bundle must not keep the evidence of
        // one.
        copy.editRare().pluginBundle.reset();
    }
    copy.size = measurement->size;
    // Comes after the rule has settled its reviews, so the restriction for items to review counts
    // only what is left: a count of 2 with both examples settled adds none.
    applyInspection(inspection, copy);
}

}  // namespace

// Returns the candidate unchanged when it has no path to look at or was never inspected. Otherwise
// the work happens on a copy, and the argument stays as it was.
Candidate reinspect(const Candidate& candidate, const ScanContext& context) {
    const auto path = reinspectedPath(candidate);
    if (!path || !candidate.inspection()) return candidate;
    Candidate copy = candidate;
    const CheckedRemovalPlaces places = scanPlaces(context, true);
    const std::optional<CleanupUnit> unit = places.unit(*path);
    const bool isPluginCleaner = candidate.providerID == ProviderIDs::pluginCleaner;
    // The provider is tested first, so a bundle found by another source is not put through the
    // plug-in assessment.
    const bool isTarget = isPluginCleaner && places.isPluginBundle(*path);

    // Owners are merged before the erase below, which consults them: a recorded dependency on a
    // blocking owner is dropped only if that owner is in the list. Merged later, a newly named
    // owner's old entry would remain beside the fresh one.
    mergeRuleOwners(copy.editRare().owners, unit, context);
    erase_if(copy.editRare().restrictions,
             [&copy](const Restriction& restriction) { return isRecomputed(restriction, copy.owners()); });

    // One list of processes serves both the owner check and the check for a process running from
    // inside, so the two agree.
    const auto processes = context.processes->runningProcesses();
    for (auto& restriction : ownerRestrictions(copy.owners(), processes))
        copy.editRare().restrictions.push_back(std::move(restriction));
    if (const auto inside = processRunningFrom(*path, processes)) {
        copy.editRare().restrictions.push_back(
            {Restriction::Dependency{processRunningInsideMessage(inside->name, inside->pid)}});
    }
    if (const auto refusal = scanRefusal(places, *path, candidate.providerID, context)) {
        // A refusal for a reason other than the item's place gives no restriction here.
        if (auto restriction = placeRestriction(*refusal))
            copy.editRare().restrictions.push_back(std::move(*restriction));
    }

    if (hasPrivilegedDelete(candidate)) {
        inspectThroughHelper(*path, context, copy);
    } else {
        inspectLocally(*path, unit, isTarget, context, copy);
    }
    // Kept restrictions can be made again, such as an Excluded blocker recorded by the scan and
    // repeated by the rule; merging leaves one of each.
    copy.editRare().restrictions = uniqued(copy.restrictions());
    // The flag is only ever cleared: an item that has become free of restrictions does not turn
    // into a recommended one.
    if (!copy.restrictions().empty()) copy.isRecommended = false;
    return copy;
}

// Stores the inspection and appends what follows from it. Nothing is removed, so a caller with an
// earlier inspection's restrictions must drop them first, as reinspect does.
void applyInspection(const ContentInspection& inspection, Candidate& candidate) {
    candidate.editRare().inspection = inspection;
    auto& restrictions = candidate.editRare().restrictions;
    if (inspection.protectedCount > 0) {
        restrictions.push_back({Restriction::ContainsProtectedItems{inspection.protectedCount}});
    }
    if (!inspection.gaps.empty()) {
        restrictions.push_back({Restriction::InspectionIncomplete{inspectionGapMessages(inspection.gaps)}});
    }
    if (inspection.reviewCount >= 1) restrictions.push_back(itemsToReview(inspection));
}

// Explains why a walk gave no measurement by asking for the path once more. lstat does not follow
// links, so a dangling symbolic link still counts as present and gives the message about a change
// during the check.
LocalizedMessage unreachableMessage(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) return L::core::provider::reinspectChangedWhileChecking();
    // Saved at once, because a later library call may overwrite errno. ENOENT means the item is
    // gone; other errors, such as EACCES for a folder above it, are reported with the system's
    // text.
    const int error = errno;
    if (error == ENOENT) return L::core::provider::reinspectNoLongerExists();
    return L::core::provider::reinspectNoLongerReadable(std::string(std::strerror(error)));
}

LocalizedMessage helperFailedMessage(const std::string& reason) {
    return L::core::provider::reinspectHelperFailedWithReason(reason);
}

LocalizedMessage helperFailedMessage(const LocalizedMessage& reason) {
    return L::core::provider::reinspectHelperFailedWithReason(reason);
}

LocalizedMessage inspectFailedMessage(const std::string& errorText) {
    return L::core::provider::reinspectInspectFailedWithError(errorText);
}

// The key must not depend on the name or pid, since isRecomputedDependency calls this with an
// empty name and 0 to learn it.
LocalizedMessage processRunningInsideMessage(const std::string& name, std::int32_t pid) {
    return L::core::provider::reinspectProcessRunningInside(name, std::to_string(pid));
}

}  // namespace qm::CandidateFactory
