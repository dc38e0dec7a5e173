/*
 * Reads a small file whole or not at all: fstat on the open descriptor sets the expected size, and
 * reading must then yield exactly that many bytes.
 */
#include "core/fs/SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/FileDescriptor.h"

namespace qm {

std::optional<std::vector<std::uint8_t>> readSmallFile(int directoryFD, const std::string& name, std::uint64_t limit) {
    const FileDescriptor file(::openat(directoryFD, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat status {};
    // Type and size are taken from the descriptor, so they belong to the file being read even if
    // the name is given to another one meanwhile.
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) > limit) {
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    // One byte more than the size tells a file that grew since fstat.
    std::vector<std::uint8_t> bytes(size + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(count);
    }
    // A file of 5 bytes gets a buffer of 6: 4 bytes read mean it shrank, 6 that it grew.
    if (filled != size) return std::nullopt;
    bytes.resize(size);
    return bytes;
}

std::optional<std::vector<std::uint8_t>> readSmallFile(const std::string& path, std::uint64_t limit) {
    return readSmallFile(AT_FDCWD, path, limit);
}

}  // namespace qm
