#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/model/FileIdentity.h"

namespace qm {

// The order-independent digest of an inspected tree: the wrapping sum of one SHA-256 per entry,
// read as four little-endian words, and the number of entries. The app and the helper compute it
// identically, so any change of this format refuses removals of what users reviewed before.
struct ContentDigest {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::uint64_t c = 0;
    std::uint64_t d = 0;
    std::int64_t count = 0;

    // Folds one entry in: SHA-256 over the UTF-8 path relative to the inspected root (empty for the
    // root) followed by nine little-endian 64-bit words: type code (regular 1, directory 2, symlink
    // 3, other 4), device, inode, size, the bits of the modification time, mode, uid, flags and link
    // count. The allocated size and the group are not part of it.
    void add(std::string_view relativePath, const FileIdentity& identity);

    // The four words as 16 lower-case hexadecimal digits each, "-" and the count in decimal.
    std::string text() const;

    bool operator==(const ContentDigest&) const = default;
};

}  // namespace qm
