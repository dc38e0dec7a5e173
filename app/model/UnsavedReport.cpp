#include "app/model/UnsavedReport.h"

namespace qm {

AuditReportWriter::Files UnsavedReport::save(const std::string& directory, const AuditReport& report,
                                             AuditReportRoom* room) {
    if (room) return room->write(report);
    return AuditReportWriter{directory}.write(report);
}

bool UnsavedReport::retry(const std::string& directory) {
    const std::lock_guard guard(lock_);
    if (written_) return true;
    try {
        save(directory, report_, room_.get());
        written_ = true;
        room_.reset();
    } catch (const std::exception&) {
        // Still no room: the next try, or the next start, writes it.
    }
    return written_;
}

}  // namespace qm
