#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/FileDescriptor.h"
#include "core/execution/DeletionPlan.h"

namespace qm {

// Room on the disk kept for a run's audit report from before the run starts, so that a disk that
// fills during the run (the run's own moves, or anything else) still takes the report, and with it
// what Put Back needs. A hidden file of the report's likely size in the reports folder, given back
// just before the report is written.
class AuditReportRoom {
public:
    // Keeps `bytes` in the folder, made when missing; none when there is no room or no folder.
    static std::optional<AuditReportRoom> reserve(const std::string& directory, std::uint64_t bytes);
    // About what the report of a run of the plan takes: the plan, its results and the plain text.
    static std::uint64_t likelySize(const DeletionPlan& plan);
    // Gives back the rooms kept by an earlier process that ended before it wrote its reports.
    static void releaseLeftovers(const std::string& directory);

    AuditReportRoom(AuditReportRoom&&) noexcept = default;
    AuditReportRoom& operator=(AuditReportRoom&&) noexcept = default;
    ~AuditReportRoom() { release(); }

    // Gives the room back to the disk; later calls do nothing.
    void release();

private:
    AuditReportRoom(FileDescriptor folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}

    FileDescriptor folder_;  // the reports folder
    std::string name_;
};

}  // namespace qm
