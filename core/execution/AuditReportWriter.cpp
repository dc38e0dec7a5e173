/*
 * Saves a report as a JSON and a text file that share one base name, and recognises such files
 * later from a path. The JSON file is written first, as it is the one AuditReportReader reads
 * back. AuditReportRoom takes its names from baseName too, so a change there affects both and must
 * keep fitting matchesReport.
 */
#include "core/execution/AuditReportWriter.h"

#include <ctime>

#include <fmt/format.h>

#include "core/base/NameText.h"
#include "core/fs/AtomicFile.h"
#include "core/settings/FolderCreation.h"

namespace qm {

namespace {

constexpr std::string_view namePrefix = "quill-moor-";
constexpr std::string_view earlierPrefix = "brim-folio-";

}  // namespace

AuditReportWriter::Files AuditReportWriter::write(const AuditReport& report) const {
    createFolderWithParents(directory);
    const auto base = directory + "/" + baseName(report);
    Files files{base + ".json", base + ".txt"};
    const auto bytes = json::Encoder::shared().text(report);
    AtomicFile::write(files.json, bytes);
    AtomicFile::write(files.text, report.plainText());
    return files;
}

std::string AuditReportWriter::baseName(const AuditReport& report) {
    return std::string(namePrefix) + fileStamp(report.createdAt) + "-" + report.id.text();
}

// Local time, rounded down to the second: 5 March 2024, 09:07:02 gives 20240305-090702. The same
// instant gives another stamp in another time zone.
std::string AuditReportWriter::fileStamp(Timestamp date) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(date);
    const std::time_t time = std::chrono::system_clock::to_time_t(seconds);
    std::tm local{};
    ::localtime_r(&time, &local);  // every time a Timestamp holds has a calendar form
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

bool AuditReportWriter::matchesReport(const std::string& path, const Uuid& id, Timestamp createdAt) {
    std::string name(lastPathComponent(path));
    if (const auto extension = nameExtension(name); !extension.empty()) name.resize(name.size() - extension.size() - 1);
    // Formatted rather than concatenated: g++ 12 at -O3 reports a false overlap in "-" + text.
    const auto ending = fmt::format("-{}", id.text());
    // The stamp in between is not compared, so a changed time zone does not matter here. The
    // length check keeps the prefix's last dash from also serving as the dash before the id.
    if (name.starts_with(namePrefix) && name.size() >= namePrefix.size() + ending.size() && name.ends_with(ending)) {
        return true;
    }
    // Names without an id match only by the stamp, recomputed in the present time zone.
    const auto stamp = fileStamp(createdAt);
    return name == std::string(namePrefix) + stamp || name == std::string(earlierPrefix) + stamp;
}

}  // namespace qm
