#include "core/execution/DeletionPlanner.h"

#include <algorithm>
#include <unordered_map>

#include "core/catalog/L.h"
#include "core/execution/PathContainment.h"
#include "core/fs/PathPolicy.h"
#include "core/protection/ProtectionPaths.h"
#include "core/scan/InspectionGapMessages.h"

namespace qm {
namespace {

// Items whose path normalises, with that path, in item order.
struct PathOfItem {
    std::size_t index;
    std::string path;
};

std::vector<PathOfItem> normalisedPaths(const std::vector<PlanItem>& items) {
    std::vector<PathOfItem> paths;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const auto path = items[index].kind.pathValue();
        if (!path) continue;
        if (auto normal = PathPolicy::normalized(*path)) paths.push_back({index, std::move(*normal)});
    }
    return paths;
}

// Leaves out the items another item of the plan holds. The index is built before anything is
// dropped, so an item inside a dropped item still names that item; equal paths both stay.
std::vector<PlanItem> dropContained(std::vector<PlanItem> items, std::vector<PlanRejection>& dropped) {
    const auto paths = normalisedPaths(items);
    PathContainment containment;
    for (const auto& entry : paths) containment.add(entry.path);
    std::vector<bool> leaves(items.size(), false);
    for (const auto& entry : paths) {
        const auto holder = containment.firstHolder(entry.path);
        if (!holder) continue;
        leaves[entry.index] = true;
        const auto& item = items[entry.index];
        dropped.push_back({item.id, item.name, L::planner::reasonContainedInSelected(items[paths[*holder].index].name)});
    }
    std::vector<PlanItem> staying;
    staying.reserve(items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (!leaves[index]) staying.push_back(std::move(items[index]));
    }
    return staying;
}

// Refuses the verified duplicates whose survivor the plan deletes too. Refused duplicates still
// count as deleted paths, so two duplicates that are each other's survivor are both refused.
std::vector<PlanItem> refuseSurvivorsSelected(std::vector<PlanItem> items, std::vector<PlanRejection>& rejected) {
    PathContainment deleted;
    for (auto& entry : normalisedPaths(items)) deleted.add(std::move(entry.path));
    std::vector<PlanItem> staying;
    staying.reserve(items.size());
    for (auto& item : items) {
        const auto survivor = item.duplicate ? PathPolicy::normalized(item.duplicate->survivorPath) : std::nullopt;
        if (survivor && deleted.holdsOrEquals(*survivor)) {
            rejected.push_back({item.id, item.name, L::planner::reasonSurvivorSelected(item.duplicate->survivorPath)});
        } else {
            staying.push_back(std::move(item));
        }
    }
    return staying;
}

std::vector<PlanItem> removedAtOnce(const std::vector<PlanItem>& items) {
    std::vector<PlanItem> result;
    std::copy_if(items.begin(), items.end(), std::back_inserter(result),
                 [](const PlanItem& item) { return item.method.removesImmediately(); });
    return result;
}

}  // namespace

DeletionPlan DeletionPlanner::makePlan(const std::set<CandidateID>& selection, const std::vector<Candidate>& candidates,
                                       Timestamp now) const {
    std::unordered_map<CandidateID, const Candidate*> byID;
    byID.reserve(candidates.size());
    for (const auto& candidate : candidates) byID.try_emplace(candidate.id, &candidate);
    const PluginLocations locations =
        pluginLocations.value_or(PluginLocations{comparablePath(protection.home()), comparablePath("/")});

    DeletionPlan plan;
    std::vector<PlanItem> items;
    // A std::set of identifiers is already in the ascending order of their texts.
    for (const auto& id : selection) {
        const auto found = byID.find(id);
        if (found == byID.end()) {
            plan.rejected.push_back({id, LocalizedMessage::verbatim(id.rawValue), L::planner::reasonNotInScanResults()});
            continue;
        }
        const Candidate& candidate = *found->second;
        Accepted accepted;
        if (auto reason = refusal(candidate, locations, accepted)) {
            plan.rejected.push_back({id, candidate.name, std::move(*reason)});
        } else {
            items.push_back(item(candidate, std::move(accepted)));
        }
    }
    plan.items = refuseSurvivorsSelected(dropContained(std::move(items), plan.droppedAsContained), plan.rejected);

    plan.estimatedBytes = ByteCount{DeletionPlan::uniqueEstimatedBytes(plan.items)};
    plan.estimatedImmediatelyReclaimableBytes = ByteCount{DeletionPlan::uniqueEstimatedBytes(removedAtOnce(plan.items))};
    plan.digest = DeletionPlan::computeDigest(plan.items);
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
    if (const auto& inspection = candidate.inspection) {
        if (!inspection->gaps.empty()) {
            return Refusal{L::planner::reasonInspectionIncomplete(inspectionGapMessages(inspection->gaps))};
        }
        if (inspection->protectedCount >= 1) return Refusal{L::planner::reasonContainsProtected(inspection->protectedCount)};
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

PlanItem DeletionPlanner::item(const Candidate& candidate, Accepted accepted) const {
    PlanItem item{candidate.id, candidate.providerID, candidate.kind, candidate.name, candidate.location,
                  std::move(accepted.method)};
    item.identity = candidate.identity;
    item.estimatedBytes = candidate.size.preferredBytes();
    item.duplicate = candidate.duplicate;
    // After the restriction check only soft restrictions are left.
    item.softRestrictions = candidate.restrictions;
    item.requiredPermission = candidate.requiredPermission;
    item.reviewed = std::move(accepted.reviewed);
    item.preconditions = candidate.preconditions;
    if (!candidate.owners.empty()) item.owners = candidate.owners;
    item.cleanupRule = candidate.cleanupRule;
    item.linkedFiles = candidate.size.linkedFiles;
    if (accepted.target) {
        item.pluginBundle = candidate.pluginBundle;
        if (pluginContext) item.pluginKeepContext = pluginContext->fingerprint;
    }
    return item;
}

}  // namespace qm
