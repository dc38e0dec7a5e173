#include "core/execution/AuditReportRoom.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "core/base/FolderOpenFlags.h"
#include "core/fs/DirectoryStream.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/SmallFile.h"
#include "core/model/Json.h"
#include "core/settings/FolderCreation.h"

namespace qm {

namespace {

constexpr std::string_view roomPrefix = ".report-room-";
constexpr std::string_view draftExtension = ".draft";
constexpr std::string_view textExtension = ".text";
// The report's own fields, a scan summary's totals and the notes, beyond what is counted.
constexpr std::uint64_t reportHeader = 64 * 1024;
// A result's keys, times, method and outcome case with their indentation, and a reason's words.
constexpr std::uint64_t resultFields = 1024;
// Far above the draft of any plan a person confirms; a larger file is not read into memory.
constexpr std::uint64_t draftLimit = 256ull << 20;

std::string roomName(const Uuid& id, std::string_view extension) {
    return std::string(roomPrefix) + id.text() + std::string(extension);
}

// A path as JSON writes it at most: every "/" escaped (no path of a plan holds control characters
// that need more), and as the text writes it.
std::uint64_t escapedSize(const std::string& path) { return 2 * static_cast<std::uint64_t>(path.size()); }

// Writes all of `bytes` at `offset`; the errno of the failed write, or 0.
int writeAt(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return 0;
}

// Allocates the file's blocks up to `bytes` without changing its size, so that what is written
// there later needs nothing of the disk. A file system without that way gets blanks past the
// draft instead, which a JSON reader passes over. The errno when the disk refuses, or 0.
int keepRoom(int fd, std::uint64_t bytes) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return errno;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (bytes <= size) return 0;
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0) return 0;
    if (errno != EOPNOTSUPP) return errno;
    const std::string blanks(64 * 1024, ' ');
    for (std::uint64_t at = size; at < bytes; at += blanks.size()) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(blanks.size(), bytes - at));
        if (const int error = writeAt(fd, std::string_view(blanks).substr(0, count), static_cast<off_t>(at))) {
            return error;
        }
    }
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

FileDescriptor createRoomFile(int folder, const std::string& name) {
    return FileDescriptor(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

// Whether `name` is a regular file of a room, never a link or folder of such a name.
bool isRoomFile(int folder, const std::string& name) {
    struct stat status {};
    return name.starts_with(roomPrefix) && ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(status.st_mode);
}

}  // namespace

std::uint64_t AuditReportRoom::likelyJsonSize(const AuditReport& draft) {
    std::uint64_t bytes = reportHeader;
    try {
        // The draft holds the plan once; the results repeat each item's id, name and location.
        bytes += 2 * json::Encoder::shared().text(draft).size();
    } catch (const std::exception&) {
    }
    for (const PlanItem& item : draft.plan.items) bytes += resultFields + 2 * escapedSize(item.location);
    return bytes;
}

std::uint64_t AuditReportRoom::likelyTextSize(const AuditReport& draft) {
    std::uint64_t bytes = reportHeader + draft.plainText().size();
    for (const PlanItem& item : draft.plan.items) {
        bytes += resultFields + item.name.english.size() + 3 * escapedSize(item.location);
    }
    return bytes;
}

std::optional<AuditReportRoom> AuditReportRoom::reserve(const std::string& directory, const AuditReport& draft) {
    std::string bytes;
    try {
        createFolderWithParents(directory);
        bytes = json::Encoder::shared().text(draft);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    FileDescriptor folder(::open(directory.c_str(), folderOpenFlags));
    if (!folder.isOpen()) return std::nullopt;
    Part json{createRoomFile(folder.get(), roomName(draft.id, draftExtension)), roomName(draft.id, draftExtension)};
    if (!json.file.isOpen()) return std::nullopt;
    if (writeAt(json.file.get(), bytes, 0) != 0 || ::fdatasync(json.file.get()) != 0) {
        ::unlinkat(folder.get(), json.name.c_str(), 0);
        return std::nullopt;
    }
    json.kept = bytes.size();
    if (keepRoom(json.file.get(), likelyJsonSize(draft)) == 0) json.kept = likelyJsonSize(draft);
    Part text{createRoomFile(folder.get(), roomName(draft.id, textExtension)), roomName(draft.id, textExtension)};
    if (text.file.isOpen() && keepRoom(text.file.get(), likelyTextSize(draft)) == 0) text.kept = likelyTextSize(draft);
    return AuditReportRoom(directory, std::move(folder), std::move(json), std::move(text));
}

void AuditReportRoom::place(Part& part, std::string_view bytes, const std::string& name) {
    const std::string path = directory_ + "/" + name;
    // A room lost since it was made (its file could not be made) is made again, at the disk's word.
    if (!part.file.isOpen()) part.file = createRoomFile(folder_.get(), part.name);
    if (!part.file.isOpen()) throw FileSystemError::fromErrno(errno, path);
    const int fd = part.file.get();
    // Only into blocks that are there: a report that outgrew its room keeps the draft whole
    // unless the disk gives the rest.
    if (bytes.size() > part.kept) {
        if (const int error = keepRoom(fd, bytes.size())) throw FileSystemError::fromErrno(error, path);
        part.kept = bytes.size();
    }
    if (const int error = writeAt(fd, bytes, 0)) throw FileSystemError::fromErrno(error, path);
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fdatasync(fd) != 0 ||
        ::renameat(folder_.get(), part.name.c_str(), folder_.get(), name.c_str()) != 0) {
        throw FileSystemError::fromErrno(errno, path);
    }
    part.file.reset();
}

AuditReportWriter::Files AuditReportRoom::write(const AuditReport& report) {
    const std::string base = AuditReportWriter::baseName(report);
    const AuditReportWriter::Files files{directory_ + "/" + base + ".json", directory_ + "/" + base + ".txt"};
    if (!jsonPlaced_) {
        place(json_, json::Encoder::shared().text(report), base + ".json");
        jsonPlaced_ = true;
    }
    place(text_, report.plainText(), base + ".txt");
    return files;
}

std::optional<AuditReportRoom> AuditReportRoom::reopen(const std::string& directory, const Uuid& id) {
    FileDescriptor folder(::open(directory.c_str(), folderOpenFlags));
    if (!folder.isOpen()) return std::nullopt;
    const auto open = [&folder, &id](std::string_view extension) {
        Part part{FileDescriptor(::openat(folder.get(), roomName(id, extension).c_str(),
                                          O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)),
                  roomName(id, extension)};
        struct stat status {};
        if (part.file.isOpen() && ::fstat(part.file.get(), &status) == 0 && S_ISREG(status.st_mode)) {
            // What the disk holds for it, the room kept past its end included.
            part.kept = static_cast<std::uint64_t>(status.st_blocks) * 512;
        } else {
            part.file.reset();
        }
        return part;
    };
    Part json = open(draftExtension);
    if (!json.file.isOpen()) return std::nullopt;
    Part text = open(textExtension);
    return AuditReportRoom(directory, std::move(folder), std::move(json), std::move(text));
}

std::vector<AuditReport> AuditReportRoom::leftovers(const std::string& directory) {
    const FileDescriptor folder(::open(directory.c_str(), folderOpenFlags));
    std::vector<std::string> names;
    if (!folder.isOpen() || DirectoryStream::readNamesOf(folder.get(), names) != 0) return {};
    std::vector<AuditReport> drafts;
    for (const std::string& name : names) {
        if (!isRoomFile(folder.get(), name)) continue;
        if (name.ends_with(draftExtension)) {
            if (const auto bytes = readSmallFile(folder.get(), name, draftLimit)) {
                try {
                    auto decoder = json::Decoder::iso8601();
                    AuditReport draft = decoder.read<AuditReport>(
                        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
                    if (name == roomName(draft.id, draftExtension)) {
                        drafts.push_back(std::move(draft));
                        continue;
                    }
                } catch (const std::exception&) {
                    // Not a draft: removed below.
                }
            }
        } else if (name.ends_with(textExtension)) {
            const std::string draftName =
                name.substr(0, name.size() - textExtension.size()) + std::string(draftExtension);
            if (std::find(names.begin(), names.end(), draftName) != names.end()) continue;
        }
        ::unlinkat(folder.get(), name.c_str(), 0);
    }
    return drafts;
}

void AuditReportRoom::discard(const std::string& directory, const Uuid& id) {
    const FileDescriptor folder(::open(directory.c_str(), folderOpenFlags));
    if (!folder.isOpen()) return;
    for (const std::string_view extension : {draftExtension, textExtension}) {
        const std::string name = roomName(id, extension);
        if (isRoomFile(folder.get(), name)) ::unlinkat(folder.get(), name.c_str(), 0);
    }
}

}  // namespace qm
