#pragma once

#include <cstdint>
#include <string>

namespace qm {

// TEST ONLY. Linux has no cloud-only (dataless) files, so identities read flags 0. While a mark
// lives, every identity taken of the marked item (by device and inode) carries the dataless flag,
// so tests can drive the cloud-only paths. Production code never creates one.
class DatalessTestMark {
public:
    // Marks the item at the path itself (lstat). Throws FileSystemError when it cannot be examined.
    explicit DatalessTestMark(const std::string& path);
    ~DatalessTestMark();
    DatalessTestMark(const DatalessTestMark&) = delete;
    DatalessTestMark& operator=(const DatalessTestMark&) = delete;

    // The flags the marks add to an item's identity: the dataless flag or 0.
    static std::uint32_t flagsFor(std::int64_t device, std::uint64_t inode);

private:
    std::int64_t device_;
    std::uint64_t inode_;
};

}  // namespace qm
