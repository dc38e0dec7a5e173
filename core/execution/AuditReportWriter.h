#pragma once

#include <string>
#include <utility>

#include "core/base/Timestamp.h"
#include "core/execution/AuditReport.h"
#include "core/model/Uuid.h"

namespace qm {

// Saves audit reports as two files in one folder, a JSON file and its plain-text rendering, named
// "quill-moor-<yyyyMMdd-HHmmss>-<UUID>" plus ".json" or ".txt". Keeps no state but the folder.
struct AuditReportWriter {
    std::string directory;  // the data folder's "Reports"

    struct Files {
        std::string json;
        std::string text;
        bool operator==(const Files&) const = default;
    };

    // Makes the folder with its missing parents, then writes the JSON file and the text file, each
    // atomically. Throws FileSystemError or json::EncodingError; after a failed text file the JSON
    // file stays. The caller tells the user of a failure: a run without its report is not silent.
    Files write(const AuditReport& report) const;

    // "quill-moor-" + the stamp of the creation date + "-" + the upper-case id.
    static std::string baseName(const AuditReport& report);
    // "yyyyMMdd-HHmmss" on the 24-hour clock in the system's current time zone, whatever the locale.
    static std::string fileStamp(Timestamp date);
    // Whether the file (by its name without the extension) belongs to the report: named with its
    // upper-case id, or, in older forms without the id, "quill-moor-" or "brim-folio-" plus the stamp.
    static bool matchesReport(const std::string& path, const Uuid& id, Timestamp createdAt);
};

}  // namespace qm
