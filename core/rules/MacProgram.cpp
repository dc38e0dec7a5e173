#include "core/rules/MacProgram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "core/base/FileDescriptor.h"
#include "core/fs/ReadAt.h"

namespace qm::CleanupRules {
namespace {

using Magic = std::array<std::uint8_t, 4>;
constexpr Magic thin64{0xCF, 0xFA, 0xED, 0xFE};
constexpr Magic thin32{0xCE, 0xFA, 0xED, 0xFE};
constexpr Magic universal32{0xCA, 0xFE, 0xBA, 0xBE};
constexpr Magic universal64{0xCA, 0xFE, 0xBA, 0xBF};
constexpr std::uint32_t largestSliceCount = 19;
// The universal header and its largest slice table: 8 bytes and 19 records of 32 bytes.
constexpr std::size_t largestHeader = 8 + largestSliceCount * 32;

std::uint64_t bigEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (const std::uint8_t byte : bytes) value = (value << 8) | byte;
    return value;
}

std::uint64_t littleEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) value = (value << 8) | *byte;
    return value;
}

// Whether `length` bytes from `offset` lie within a file of `fileSize` bytes, without overflow.
bool liesWithin(std::uint64_t offset, std::uint64_t length, std::uint64_t fileSize) {
    return offset <= fileSize && length <= fileSize - offset;
}

// A thin Mach-O header: the load commands' total size follows the header it is part of.
bool isThinProgram(std::span<const std::uint8_t> read, std::uint64_t headerSize, std::uint64_t fileSize) {
    if (read.size() < headerSize) return false;
    return liesWithin(headerSize, littleEndian(read.subspan(20, 4)), fileSize);
}

// A universal header: 1 to 19 slice records, each slice within the file. Records of 64-bit
// universal files hold 64-bit offsets and sizes.
bool isUniversalProgram(std::span<const std::uint8_t> read, bool wide, std::uint64_t fileSize) {
    const std::uint64_t slices = bigEndian(read.subspan(4, 4));
    if (slices < 1 || slices > largestSliceCount) return false;
    const std::size_t recordSize = wide ? 32 : 20;
    if (read.size() < 8 + slices * recordSize) return false;
    for (std::size_t index = 0; index < slices; ++index) {
        const auto record = read.subspan(8 + index * recordSize, recordSize);
        const std::uint64_t offset = wide ? bigEndian(record.subspan(8, 8)) : bigEndian(record.subspan(8, 4));
        const std::uint64_t size = wide ? bigEndian(record.subspan(16, 8)) : bigEndian(record.subspan(12, 4));
        if (!liesWithin(offset, size, fileSize)) return false;
    }
    return true;
}

}  // namespace

bool isMacProgram(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    std::array<std::uint8_t, largestHeader> header{};
    const ssize_t count = readAt(file.get(), header.data(), header.size(), 0);
    if (count < 8) return false;
    const std::span<const std::uint8_t> read(header.data(), static_cast<std::size_t>(count));
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    const auto startsWith = [&read](const Magic& magic) { return std::ranges::equal(magic, read.first(4)); };
    if (startsWith(thin64)) return isThinProgram(read, 32, fileSize);
    if (startsWith(thin32)) return isThinProgram(read, 28, fileSize);
    if (startsWith(universal32)) return isUniversalProgram(read, false, fileSize);
    if (startsWith(universal64)) return isUniversalProgram(read, true, fileSize);
    return false;
}

}  // namespace qm::CleanupRules
