#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/Timestamp.h"
#include "core/execution/PlanItem.h"
#include "core/execution/PlanRejection.h"
#include "core/model/ByteCount.h"
#include "core/model/Json.h"
#include "core/model/Uuid.h"

namespace qm {

// The immutable value that carries a reviewed selection from the plan sheet to the removal run.
// Only the deletion planner makes one; a changed selection, method or setting makes a new plan.
struct DeletionPlan {
    Uuid id;
    Timestamp createdAt{};
    std::vector<PlanItem> items{};  // what will be executed, in plan order
    std::vector<PlanRejection> rejected{};
    std::vector<PlanRejection> droppedAsContained{};
    std::string protectionProfileName{};
    ByteCount estimatedBytes{};                        // uniqueEstimatedBytes of all items
    ByteCount estimatedImmediatelyReclaimableBytes{};  // the same over items not moved to the Trash
    std::string digest{};                              // computeDigest of the items

    bool isEmpty() const { return items.empty(); }
    // The programs that must not run while the plan is executed: the running-process and
    // running-application names of the items' soft restrictions, in order, each text once.
    std::vector<std::string> runningProcesses() const;
    // Whether some item needs administrator rights or is removed by the privileged helper.
    bool needsAdministrator() const;

    // The lower-case hexadecimal SHA-256 of the items' compact, key-sorted JSON (the plan-digest
    // encoding), so equal items give equal digests on every run and machine. The array is hashed
    // item by item as it is written, never held whole. Throws
    // json::EncodingError when an item has no JSON form (a non-finite number, a text that is not
    // UTF-8): two such plans must never share the digest of empty input.
    static std::string computeDigest(const std::vector<PlanItem>& items);

    // The bytes the items would give back (FreedSpaceEstimate): a hard-linked file shared by
    // several items counted once, in the first item that holds it, and one with a link outside
    // them all not at all. Items without an estimate count 0 and mark nothing.
    static std::uint64_t uniqueEstimatedBytes(const std::vector<PlanItem>& items);
    // The bytes of the items' files left out of uniqueEstimatedBytes because each also has a
    // link outside every item: they stay on disk.
    static std::uint64_t linkedOutsideBytes(const std::vector<PlanItem>& items);
    // The same over the items `counts` accepts, in order.
    static std::uint64_t uniqueEstimatedBytes(const std::vector<PlanItem>& items,
                                              const std::function<bool(const PlanItem&)>& counts);

    bool operator==(const DeletionPlan&) const = default;
};
QM_JSON_RECORD(DeletionPlan, id, createdAt, items, rejected, droppedAsContained, protectionProfileName, estimatedBytes,
               estimatedImmediatelyReclaimableBytes, digest)

}  // namespace qm

template <>
struct std::hash<qm::DeletionPlan> {
    std::size_t operator()(const qm::DeletionPlan& plan) const;
};
