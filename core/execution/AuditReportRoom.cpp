#include "core/execution/AuditReportRoom.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "core/base/FolderOpenFlags.h"
#include "core/fs/DirectoryStream.h"
#include "core/model/Json.h"
#include "core/model/Uuid.h"
#include "core/settings/FolderCreation.h"

namespace qm {

namespace {

constexpr std::string_view roomPrefix = ".report-room-";
// The results, the report's own fields and the plain text, beyond the plan's encoding.
constexpr std::uint64_t bytesPerItem = 2048;
constexpr std::uint64_t reportHeader = 64 * 1024;

}  // namespace

std::optional<AuditReportRoom> AuditReportRoom::reserve(const std::string& directory, std::uint64_t bytes) {
    try {
        createFolderWithParents(directory);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    FileDescriptor folder(::open(directory.c_str(), folderOpenFlags));
    if (!folder.isOpen()) return std::nullopt;
    const std::string name = std::string(roomPrefix) + Uuid::random().text();
    const FileDescriptor file(
        ::openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.isOpen()) return std::nullopt;
    AuditReportRoom room(std::move(folder), name);
    if (::posix_fallocate(file.get(), 0, static_cast<off_t>(bytes)) != 0) return std::nullopt;
    return room;
}

std::uint64_t AuditReportRoom::likelySize(const DeletionPlan& plan) {
    std::uint64_t planBytes = 0;
    try {
        planBytes = json::Encoder::shared().text(plan).size();
    } catch (const std::exception&) {
        planBytes = 0;
    }
    return reportHeader + planBytes + bytesPerItem * plan.items.size();
}

void AuditReportRoom::releaseLeftovers(const std::string& directory) {
    const FileDescriptor folder(::open(directory.c_str(), folderOpenFlags));
    std::vector<std::string> names;
    if (!folder.isOpen() || DirectoryStream::readNamesOf(folder.get(), names) != 0) return;
    for (const std::string& name : names) {
        struct stat status {};
        // Only the regular files this code makes; a link or folder of that name is left alone.
        if (!name.starts_with(roomPrefix) || ::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode)) {
            continue;
        }
        ::unlinkat(folder.get(), name.c_str(), 0);
    }
}

void AuditReportRoom::release() {
    if (!folder_.isOpen()) return;
    ::unlinkat(folder_.get(), name_.c_str(), 0);
    folder_.reset();
}

}  // namespace qm
