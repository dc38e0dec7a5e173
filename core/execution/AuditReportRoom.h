#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/execution/AuditReport.h"
#include "core/execution/AuditReportWriter.h"
#include "core/model/Uuid.h"

namespace qm {

// The files a run's audit report is written into, made in the reports folder before the run
// starts, so that a disk that fills during the run (the run's own moves, or anything else) still
// takes the report, and with it what Put Back needs. Two hidden files named after the report:
// the JSON one holds the report as the run begins (the draft: the plan, the protection in force,
// no results yet) with room kept after it for the rest, the text one holds room only. At the end
// the report is written into them and they are renamed to the report's names; a run that ends
// without its report, or never ends, leaves the draft for the next start to write it from.
class AuditReportRoom {
public:
    // Writes the draft and keeps the room its report is likely to take; none when the folder
    // (made when missing) or the draft cannot be written. Room the disk refuses is not kept: the
    // report then asks for it when it is written.
    static std::optional<AuditReportRoom> reserve(const std::string& directory, const AuditReport& draft);
    // About what the report of the draft's run takes once the run ended, as JSON and as text:
    // the draft, each item's result (its fields, its location and, at most, a Trash location
    // and a reason naming a path), escapes included.
    static std::uint64_t likelyJsonSize(const AuditReport& draft);
    static std::uint64_t likelyTextSize(const AuditReport& draft);

    // The room of report `id` that an earlier process left, to write the report into; none when
    // its draft is not there.
    static std::optional<AuditReportRoom> reopen(const std::string& directory, const Uuid& id);
    // The drafts left by runs that ended without their reports, in listing order. Files of the
    // rooms that do not read as a draft (an older form, a text room alone) are removed.
    static std::vector<AuditReport> leftovers(const std::string& directory);
    // Removes the files of the room of report `id`, left by an earlier process.
    static void discard(const std::string& directory, const Uuid& id);

    AuditReportRoom(AuditReportRoom&&) noexcept = default;
    AuditReportRoom& operator=(AuditReportRoom&&) noexcept = default;
    // The room stays on the disk: what is left is a draft that the next start writes from.
    ~AuditReportRoom() = default;

    // Writes the report (the draft's, completed) into the room and gives its files the names
    // AuditReportWriter gives them. Throws FileSystemError when the report outgrows its room and
    // the disk has no more (the draft is then left as it was), or a write fails; the room stays
    // for another try. After a failed text file the JSON file stays, as with the writer.
    AuditReportWriter::Files write(const AuditReport& report);
    // Whether the report's JSON file was placed: a later try writes only the text.
    bool jsonPlaced() const { return jsonPlaced_; }

private:
    struct Part {
        FileDescriptor file;
        std::string name;
        std::uint64_t kept = 0;  // bytes allocated for it
    };

    AuditReportRoom(std::string directory, FileDescriptor folder, Part json, Part text)
        : directory_(std::move(directory)),
          folder_(std::move(folder)),
          json_(std::move(json)),
          text_(std::move(text)) {}

    // Writes `bytes` into the part, replacing what it held, and renames it to `name`.
    void place(Part& part, std::string_view bytes, const std::string& name);

    std::string directory_;
    FileDescriptor folder_;  // the reports folder
    Part json_;
    Part text_;
    bool jsonPlaced_ = false;
};

}  // namespace qm
