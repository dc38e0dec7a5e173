#pragma once

#include <string>
#include <vector>

#include "core/base/Timestamp.h"
#include "core/execution/AuditReport.h"
#include "core/model/ByteCount.h"
#include "core/model/FileIdentity.h"

// Complete, self-consistent audit reports made from a few rows of items moved to the Trash. No flow
// of the system calls it, and nothing it makes is saved.
namespace qm::SampleReports {

// One item moved to the Trash.
struct Move {
    std::string name;
    std::string originalPath;
    std::string trashPath;
    FileIdentity identity;
    ByteCount bytes;
    bool operator==(const Move&) const = default;
};

// A report whose plan moves each row's item to the Trash and whose run did so, all at `date`, with
// new random ids and the one note. Never fails.
AuditReport report(const std::vector<Move>& moves, Timestamp date, const std::string& note);

}  // namespace qm::SampleReports
