#include "core/execution/DeletionPlanner.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "core/base/PrefaultedPages.h"
#include "core/catalog/L.h"
#include "core/execution/CandidateIndex.h"
#include "core/execution/PathContainment.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"
#include "core/model/InspectionGapMessages.h"

namespace qm {
namespace {

// An item whose path normalises, with that path as the plan's index of paths holds it.
struct PathOfItem {
    std::size_t index;
    std::string_view path;
};

// Keeps the items not flagged, in order, moving only those behind a flagged one.
void removeFlagged(std::vector<PlanItem>& items, const std::vector<bool>& flagged) {
    std::size_t kept = 0;
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (flagged[index]) continue;
        if (kept != index) items[kept] = std::move(items[index]);
        ++kept;
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
}

// Drops the items another item of the plan holds, then refuses the verified duplicates whose
// survivor the remaining items delete. The index is built before anything is dropped, so an item
// inside a dropped item still names that item, and equal paths both stay; refused duplicates
// still count as deleted, so two that are each other's survivor are both refused. Equal paths
// share their holders, so a path's first position tells whether it stays.
void settleContainment(std::vector<PlanItem>& items, std::vector<PlanRejection>& dropped,
                       std::vector<PlanRejection>& rejected) {
    std::vector<PathOfItem> paths;
    paths.reserve(items.size());
    PathContainment selected;
    selected.reserve(items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
        const SharedText* path = items[index].kind.pathOrNull();
        if (!path) continue;
        if (auto normal = PathPolicy::normalized(*path)) paths.push_back({index, selected.add(std::move(*normal))});
    }
    std::vector<bool> leaves(items.size(), false);
    std::vector<bool> deletedAt(paths.size(), false);
    for (std::size_t position = 0; position < paths.size(); ++position) {
        const auto& entry = paths[position];
        const auto holder = selected.firstHolder(entry.path);
        if (!holder) {
            deletedAt[position] = true;
            continue;
        }
        leaves[entry.index] = true;
        const auto& item = items[entry.index];
        dropped.push_back(
            {item.id, item.name, L::planner::reasonContainedInSelected(items[paths[*holder].index].name)});
    }
    const auto deleted = [&deletedAt](std::size_t position) { return deletedAt[position]; };
    for (std::size_t index = 0; index < items.size(); ++index) {
        const auto& item = items[index];
        if (leaves[index] || !item.duplicate) continue;
        const auto survivor = PathPolicy::normalized(item.duplicate->survivorPath);
        if (!survivor || !selected.holdsOrEquals(*survivor, deleted)) continue;
        leaves[index] = true;
        rejected.push_back({item.id, item.name, L::planner::reasonSurvivorSelected(item.duplicate->survivorPath)});
    }
    removeFlagged(items, leaves);
}

// The items whose record cannot be written. A plan goes into the run's report and its digest is
// taken over its JSON, so an item naming a path to act on in other bytes than UTF-8 (as some
// Linux programs write names) could be removed with no record of it: it is refused instead.
std::set<CandidateID> unwritableItems(const std::vector<PlanItem>& items) {
    std::set<CandidateID> ids;
    for (const PlanItem& item : items) {
        try {
            DeletionPlan::computeDigest({item});
        } catch (const json::EncodingError&) {
            ids.insert(item.id);
        }
    }
    return ids;
}

}  // namespace

DeletionPlan DeletionPlanner::makePlan(const std::set<CandidateID>& selection, const std::vector<Candidate>& candidates,
                                       Timestamp now) const {
    const CandidateIndex byID(candidates);
    const PlanScope scope{pluginRules->zones(pluginLocations.value_or(
                              PluginLocations{comparablePath(protection.home()), comparablePath("/")})),
                          cleanupRules->zoneRestrictions(protection.home())};

    DeletionPlan plan;
    auto& items = plan.items;
    items.reserve(selection.size());
    // Items are large and a plan may hold a great many: their pages are made present in one call
    // rather than faulting in one by one as the items are filled.
    prefaultPages(items.data(), items.capacity() * sizeof(PlanItem));
    // A std::set of identifiers is already in the ascending order of their texts.
    for (const auto& id : selection) {
        const Candidate* found = byID.find(id.rawValue);
        if (!found) {
            plan.rejected.push_back(
                {id, LocalizedMessage::verbatim(id.rawValue), L::planner::reasonNotInScanResults()});
            continue;
        }
        const Candidate& candidate = *found;
        Accepted accepted;
        if (auto reason = refusal(candidate, scope, accepted)) {
            plan.rejected.push_back({id, candidate.name, std::move(*reason)});
        } else {
            fill(items.emplace_back(), candidate, std::move(accepted));
        }
    }
    settleContainment(items, plan.droppedAsContained, plan.rejected);
    try {
        plan.digest = DeletionPlan::computeDigest(plan.items);
    } catch (const json::EncodingError&) {
        const std::set<CandidateID> unwritable = unwritableItems(plan.items);
        if (unwritable.empty()) throw;
        // Planned again without them, so that nothing is left out as contained in an item that stays.
        std::set<CandidateID> rest;
        std::ranges::set_difference(selection, unwritable, std::inserter(rest, rest.end()));
        DeletionPlan planned = makePlan(rest, candidates, now);
        for (const PlanItem& item : plan.items) {
            if (unwritable.contains(item.id))
                planned.rejected.push_back({item.id, item.name, L::planner::reasonUnwritable()});
        }
        return planned;
    }

    plan.estimatedBytes = ByteCount{DeletionPlan::uniqueEstimatedBytes(plan.items)};
    plan.estimatedImmediatelyReclaimableBytes = ByteCount{DeletionPlan::uniqueEstimatedBytes(
        plan.items, [](const PlanItem& item) { return item.method.removesImmediately(); })};
    plan.id = Uuid::random();
    plan.createdAt = now;
    plan.protectionProfileName = protection.profile().name;
    return plan;
}

std::optional<DeletionMethod> DeletionPlanner::chooseMethod(const Candidate& candidate) const {
    const auto& methods = candidate.availableMethods;
    const auto offers = [&methods](const DeletionMethod& method) {
        return std::find(methods.begin(), methods.end(), method) != methods.end();
    };
    if (const auto override = methodOverrides.find(candidate.id);
        override != methodOverrides.end() && offers(override->second)) {
        return override->second;
    }
    if (offers(defaultMethod)) return defaultMethod;
    if (!methods.empty()) return methods.front();
    return std::nullopt;
}

std::variant<ReviewedContent, DeletionPlanner::Refusal> DeletionPlanner::reviewedContent(
    const Candidate& candidate) const {
    if (const auto& inspection = candidate.inspection()) {
        if (!inspection->gaps.empty()) {
            return Refusal{L::planner::reasonInspectionIncomplete(inspectionGapMessages(inspection->gaps))};
        }
        if (inspection->protectedCount >= 1)
            return Refusal{L::planner::reasonContainsProtected(inspection->protectedCount)};
        if (inspection->digest.empty()) return Refusal{L::planner::reasonContentsNotRecorded()};
        return ReviewedContent::fromInspection(*inspection);
    }
    if (!candidate.identity || candidate.identity->fileType == FileType::directory) {
        return Refusal{L::planner::reasonFolderNotInspected()};
    }
    // A single file's only possible gap is that its data lies in the cloud.
    const auto single = ContentInspection::singleFile(*candidate.identity, candidate.discoveredAt);
    if (!single.gaps.empty()) return Refusal{L::planner::reasonStoredInCloud()};
    return ReviewedContent::fromInspection(single);
}

LocalizedMessage DeletionPlanner::nowProtectedReason(const LocalizedMessage& reason) {
    return L::planner::reasonNowProtected(reason);
}

LocalizedMessage DeletionPlanner::keptByDawChoicesReason(const LocalizedMessage& keepReason) {
    return L::planner::reasonKeptByDawChoices(keepReason);
}

void DeletionPlanner::fill(PlanItem& item, const Candidate& candidate, Accepted accepted) const {
    item.id = candidate.id;
    item.providerID = candidate.providerID;
    item.kind = candidate.kind;
    item.name = candidate.name;
    item.location = candidate.location;
    item.method = std::move(accepted.method);
    item.identity = candidate.identity;
    item.estimatedBytes = candidate.size.preferredBytes();
    item.duplicate = candidate.duplicate();
    // After the restriction check only soft restrictions are left.
    item.softRestrictions = candidate.restrictions();
    item.requiredPermission = candidate.requiredPermission;
    item.reviewed = std::move(accepted.reviewed);
    item.preconditions = candidate.preconditions();
    if (!candidate.owners().empty()) item.owners = candidate.owners().vector();
    item.cleanupRule = candidate.cleanupRule();
    item.linkedFiles = candidate.size.linkedFiles();
    if (accepted.target) {
        item.pluginBundle = candidate.pluginBundle();
        if (pluginContext) item.pluginKeepContext = pluginContext->fingerprint;
    }
}

}  // namespace qm
