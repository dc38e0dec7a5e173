/*
 * Reads a data file with size and type checks and words the problems for files that cannot be read
 * or decoded. An lstat first sorts out the missing file; what follows yields either bytes or an
 * errno that becomes the message.
 */
#include "core/settings/DataFileLoading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/ErrnoDescription.h"
#include "core/base/FileDescriptor.h"
#include "core/catalog/L.h"
#include "core/model/JsonError.h"
#include "core/settings/DataFilePath.h"

namespace qm {
namespace {

// The bytes of the regular file at `path`, or the errno why they cannot be had.
std::variant<std::string, int> readRegularFile(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, and O_NOFOLLOW makes it
    // fail on a link.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file.isOpen()) return errno;
    struct stat status {};
    // Asked of the open descriptor, so the checks concern the very file that is read, even if the
    // path is replaced meanwhile.
    if (::fstat(file.get(), &status) != 0) return errno;
    if (S_ISDIR(status.st_mode)) return EISDIR;
    if (!S_ISREG(status.st_mode)) return EINVAL;
    // The bound is 16777216 bytes; a file of exactly that size passes.
    if (static_cast<std::uint64_t>(status.st_size) > largestDataFileBytes) return EFBIG;
    std::string bytes;
    char chunk[64 * 1024];
    while (true) {
        const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
        if (count == 0) return bytes;
        if (count > 0) {
            bytes.append(chunk, static_cast<std::size_t>(count));
            // A file that grows while it is read is held to the same bound.
            if (bytes.size() > largestDataFileBytes) return EFBIG;
        } else if (errno != EINTR) {
            return errno;
        }
    }
}

}  // namespace

DataFileContents readDataFile(const std::string& path) {
    struct stat status {};
    // A file that vanishes after this check is reported as unreadable, not as missing.
    if (::lstat(path.c_str(), &status) != 0 && errno == ENOENT) return {};
    auto read = readRegularFile(path);
    if (auto* bytes = std::get_if<std::string>(&read)) return {std::move(*bytes), std::nullopt};
    const auto name = DataFilePath::split(path).name;
    return {std::nullopt, L::files::problemUnreadable(name, errnoDescription(std::get<int>(read)))};
}

LocalizedMessage damagedFileProblem(const std::string& fileName, const std::exception& error) {
    LocalizedMessage detail = LocalizedMessage::verbatim(error.what());
    if (const auto* decoding = dynamic_cast<const json::DecodingError*>(&error)) {
        // The path must not be empty, because its last element is read below.
        const bool missingKey =
            decoding->kind() == json::DecodingError::Kind::keyNotFound && !decoding->codingPath().empty();
        detail = missingKey ? L::files::problemMissingKey(decoding->codingPath().back())
                            : LocalizedMessage::verbatim(decoding->description());
    }
    return L::files::problemDamaged(fileName, detail);
}

}  // namespace qm
