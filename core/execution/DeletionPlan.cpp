/*
 * Derives from a plan's items what the rest of the program needs to know about them: the programs
 * in the way, the need for administrator rights, the digest and the byte totals. The totals share
 * estimateOf, which feeds the accepted items to one FreedSpaceEstimate and lets the caller read
 * its freed or its staying part. Nothing here changes the items.
 */
#include "core/execution/DeletionPlan.h"

#include <algorithm>
#include <variant>

#include "core/base/Hashing.h"
#include "core/base/Sha256.h"
#include "core/execution/PlanItemWriting.h"
#include "core/model/FreedSpaceEstimate.h"

namespace qm {

std::vector<std::string> DeletionPlan::runningProcesses() const {
    std::vector<std::string> names;
    const auto add = [&names](const std::string& name) {
        // The linear search keeps the names in order of first appearance, and a process and an
        // application with equal names give one entry.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    for (const auto& item : items) {
        for (const auto& restriction : item.softRestrictions) {
            if (const auto* process = std::get_if<Restriction::RunningProcess>(&restriction.value)) {
                add(process->name);
            } else if (const auto* application = std::get_if<Restriction::RunningApplication>(&restriction.value)) {
                add(application->name);
            }
        }
    }
    return names;
}

bool DeletionPlan::needsAdministrator() const {
    return std::any_of(items.begin(), items.end(), [](const PlanItem& item) {
        return item.requiredPermission == Permission::administrator ||
               std::holds_alternative<DeletionMethod::PrivilegedDelete>(item.method.value);
    });
}

std::string DeletionPlan::computeDigest(const std::vector<PlanItem>& items) {
    Sha256 hash;
    json::Writer writer(json::DateForm::iso8601,
                        [&hash](std::string_view piece) { hash.update(piece.data(), piece.size()); });
    writer.write(items);
    // Must come before hash.finish(), so that whatever text the writer still delivers is part of
    // the digest.
    writer.finish();
    return Sha256::hex(hash.finish());
}

namespace {

FreedSpaceEstimate estimateOf(const std::vector<PlanItem>& items, const std::function<bool(const PlanItem&)>& counts) {
    // An item's estimate stands in for its allocated size, so an item without one marks nothing.
    FreedSpaceEstimate estimate;
    for (const auto& item : items) {
        // One estimate takes all counted items: two items of 100 bytes sharing a 40-byte
        // hard-linked file, with no link elsewhere, free 160 bytes, not 200.
        if (counts(item)) estimate.add(item.estimatedBytes, std::nullopt, item.linkedFiles.get());
    }
    return estimate;
}

bool everyItem(const PlanItem&) { return true; }

}  // namespace

std::uint64_t DeletionPlan::uniqueEstimatedBytes(const std::vector<PlanItem>& items) {
    return uniqueEstimatedBytes(items, everyItem);
}

std::uint64_t DeletionPlan::linkedOutsideBytes(const std::vector<PlanItem>& items) {
    return estimateOf(items, everyItem).staying().bytes;
}

std::uint64_t DeletionPlan::uniqueEstimatedBytes(const std::vector<PlanItem>& items,
                                                 const std::function<bool(const PlanItem&)>& counts) {
    // An item that `counts` turns away is never added, so a file it shares with an accepted item
    // has a link outside the estimate and is not counted as freed.
    return estimateOf(items, counts).freed().bytes;
}

}  // namespace qm

std::size_t std::hash<qm::DeletionPlan>::operator()(const qm::DeletionPlan& plan) const {
    // Takes in the same fields as the defaulted operator==, so equal plans hash alike.
    return qm::hashValues(plan.id, plan.createdAt, plan.items, plan.rejected, plan.droppedAsContained,
                          plan.protectionProfileName, plan.estimatedBytes, plan.estimatedImmediatelyReclaimableBytes,
                          plan.digest);
}
