#include "core/rules/MacProgram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "core/base/FileDescriptor.h"

namespace qm::CleanupRules {
namespace {

using Header = std::array<std::uint8_t, 8>;

bool startsWith(const Header& header, std::array<std::uint8_t, 4> magic) {
    return std::equal(magic.begin(), magic.end(), header.begin());
}

// The first 8 bytes, or false when the file holds fewer or cannot be read.
bool readHeader(int fd, Header& header) {
    std::size_t filled = 0;
    while (filled < header.size()) {
        const ssize_t count = ::read(fd, header.data() + filled, header.size() - filled);
        if (count == 0) return false;
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        filled += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

bool isMacProgram(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    Header header{};
    if (!readHeader(file.get(), header)) return false;
    if (startsWith(header, {0xCF, 0xFA, 0xED, 0xFE}) || startsWith(header, {0xCE, 0xFA, 0xED, 0xFE})) return true;
    if (startsWith(header, {0xCA, 0xFE, 0xBA, 0xBE}) || startsWith(header, {0xCA, 0xFE, 0xBA, 0xBF})) {
        const std::uint32_t slices = (std::uint32_t{header[4]} << 24) | (std::uint32_t{header[5]} << 16) |
                                     (std::uint32_t{header[6]} << 8) | std::uint32_t{header[7]};
        return slices >= 1 && slices <= 19;
    }
    return false;
}

}  // namespace qm::CleanupRules
