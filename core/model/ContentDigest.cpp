/*
 * Hashes each entry of a tree on its own and adds the result into four running sums, so a walk may
 * deliver entries in any order. Entries go in through add, and text can be read at any point
 * because it changes nothing. An entry added twice counts twice.
 */
#include "core/model/ContentDigest.h"

#include <array>
#include <bit>

#include <fmt/format.h>

#include "core/base/Sha256.h"

namespace qm {
namespace {

// Fixed numbers instead of the enum's own values, so reordering FileType leaves existing digests
// valid.
std::uint64_t typeCode(FileType type) {
    switch (type) {
        case FileType::regular:
            return 1;
        case FileType::directory:
            return 2;
        case FileType::symlink:
            return 3;
        case FileType::other:
            return 4;
    }
    return 4;
}

// Shifting puts the lowest byte first whatever the machine's byte order: 0x0102 becomes 02 01 and
// six zero bytes.
void putLittleEndian(std::uint8_t* bytes, std::uint64_t word) {
    for (int index = 0; index < 8; ++index) bytes[index] = static_cast<std::uint8_t>(word >> (8 * index));
}

std::uint64_t readLittleEndian(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    for (int index = 7; index >= 0; --index) word = (word << 8) | bytes[index];
    return word;
}

}  // namespace

void ContentDigest::add(std::string_view relativePath, const FileIdentity& identity) {
    const std::array<std::uint64_t, 9> words{typeCode(identity.fileType),
                                             static_cast<std::uint64_t>(identity.device),
                                             identity.inode,
                                             identity.size,
                                             std::bit_cast<std::uint64_t>(identity.modificationTime),
                                             identity.mode,
                                             identity.uid,
                                             identity.flags,
                                             identity.linkCount};
    // Nine words of eight bytes each.
    std::array<std::uint8_t, 72> fields{};
    for (std::size_t index = 0; index < words.size(); ++index) putLittleEndian(&fields[8 * index], words[index]);

    // One context per thread, restarted for each entry.
    thread_local Sha256 sha;
    // Without the restart, the previous entry's state would carry over into this hash.
    sha.restart();
    sha.update(relativePath.data(), relativePath.size());
    sha.update(fields.data(), fields.size());
    const auto hash = sha.finish();
    // Unsigned addition wraps modulo 2^64, which keeps the sum independent of order.
    a += readLittleEndian(&hash[0]);
    b += readLittleEndian(&hash[8]);
    c += readLittleEndian(&hash[16]);
    d += readLittleEndian(&hash[24]);
    count += 1;
}

std::string ContentDigest::text() const { return fmt::format("{:016x}{:016x}{:016x}{:016x}-{}", a, b, c, d, count); }

}  // namespace qm
