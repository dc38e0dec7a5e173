#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/execution/AuditReport.h"
#include "core/execution/AuditReportRoom.h"
#include "core/execution/AuditReportWriter.h"

namespace qm {

// A run's audit report that could not be written when its run ended, with the room kept for it
// (none when the disk had none before the run): Put Back lists its items, and it is tried again
// at every reload of that list and when the app quits. What is never written is written at the
// next start, from the room's draft and the journal.
class UnsavedReport {
public:
    UnsavedReport(AuditReport report, std::shared_ptr<AuditReportRoom> room)
        : report_(std::move(report)), room_(std::move(room)) {}

    const AuditReport& report() const { return report_; }

    // Writes the report into its room in the folder, or as the writer does when it has none.
    // Throws what the room or the writer throws.
    static AuditReportWriter::Files save(const std::string& directory, const AuditReport& report,
                                         AuditReportRoom* room);

    // Tries once more; true once the report is written (by this try or an earlier one). Never
    // throws; any thread, one try at a time.
    bool retry(const std::string& directory);

private:
    const AuditReport report_;
    std::mutex lock_;
    std::shared_ptr<AuditReportRoom> room_;
    bool written_ = false;
};

}  // namespace qm
