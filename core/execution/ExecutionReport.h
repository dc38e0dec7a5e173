#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/FieldHashing.h"
#include "core/base/Timestamp.h"
#include "core/execution/ItemResult.h"
#include "core/fs/FreeSpaceSample.h"
#include "core/model/ByteCount.h"
#include "core/model/Json.h"
#include "core/model/Uuid.h"
#include "core/removal/RemovalRecovery.h"

namespace qm {

// The result of one removal run: one result per plan item in plan order, cancelled ones included.
// The estimates and the cancelled mark are stored as the engine computed them while it ran.
struct ExecutionReport {
    Uuid planID;
    std::string planDigest;
    Timestamp startedAt{};
    Timestamp finishedAt{};
    std::vector<ItemResult> results{};
    ByteCount estimatedRemovedBytes{};
    ByteCount estimatedTrashedBytes{};  // hard-linked files shared by trashed items counted once
    std::optional<FreeSpaceSample> freeSpaceBefore{};
    std::optional<FreeSpaceSample> freeSpaceAfter{};
    bool wasCancelled = false;
    // Entries of earlier removals that stopped half-way, removed or put back as the run started
    // or before it removed in their folder; none when there were none.
    std::optional<std::vector<RecoveredEntry>> recovered{};
    // Where earlier removals that stopped left what recovery could not finish or undo, left as
    // they were found: staging folders that no record names or whose record cannot be acted on,
    // and records that cannot be read; none when there were none.
    std::optional<std::vector<std::string>> unrecordedStaging{};

    // Results removed or moved to the Trash; a cancelled result is counted by none of the four.
    std::int64_t succeeded() const;
    std::int64_t partiallyRemoved() const;
    std::int64_t failed() const;
    std::int64_t skipped() const;
    // Free space after minus free space before; none when either sample is missing.
    std::optional<std::int64_t> measuredFreeSpaceChange() const;

    bool operator==(const ExecutionReport&) const = default;
};
QM_JSON_RECORD(ExecutionReport, planID, planDigest, startedAt, finishedAt, results, estimatedRemovedBytes,
               estimatedTrashedBytes, freeSpaceBefore, freeSpaceAfter, wasCancelled, recovered, unrecordedStaging)

}  // namespace qm

template <>
struct std::hash<qm::ExecutionReport> : qm::RecordFieldsHash<qm::ExecutionReport> {};
