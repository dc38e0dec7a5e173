/*
 * Keeps the walk thread's running totals. countEntry adds each entry as it is taken and notes in
 * seenLinks how many links of a file were met; linkedOutside compares that with the file's link
 * count, so its answer is final only after the last entry. recordLink is independent of both and
 * fills only the links map.
 */
#include "core/measure/DirectoryMeasurerTally.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

#include "core/base/Utf8Text.h"

namespace qm {
namespace {

constexpr std::size_t maxLinkTargetBytes = 1024;

// An absent total counts as zero and the result is always present, so adding 0 bytes turns "no
// total" into a total of 0.
ByteCount plus(const std::optional<ByteCount>& total, std::uint64_t bytes) {
    return ByteCount{total.value_or(ByteCount{}).bytes + bytes};
}

}  // namespace

DirectoryMeasurer::Tally::Tally() { size.basis = SizeBasis::measured; }

void DirectoryMeasurer::Tally::countEntry(const FileIdentity& identity) {
    switch (identity.fileType) {
        case FileType::symlink:
        case FileType::other:
            size.fileCount += 1;
            size.logical = plus(size.logical, identity.size);
            size.allocated = plus(size.allocated, identity.allocated);
            return;
        case FileType::directory:
            size.directoryCount += 1;
            size.allocated = plus(size.allocated, identity.allocated);
            return;
        case FileType::regular:
            break;
    }
    // With 3 links of which two are met, the first adds the bytes and sets total to 3, the second
    // only raises inside to 2 and the skipped count.
    if (identity.linkCount >= 2) {
        auto [seen, first] = seenLinks.try_emplace(identity.inode);
        seen->second.inside += 1;
        if (!first) {
            size.editRareCounts().hardLinkDuplicatesSkipped += 1;
            return;
        }
        seen->second.total = identity.linkCount;
        if (!identity.isDataless()) linkBytes[identity.inode] = identity.allocated;
    }
    size.fileCount += 1;
    size.logical = plus(size.logical, identity.size);
    if (identity.isDataless()) {
        size.editRareCounts().datalessCount += 1;
        size.editRareCounts().datalessLogical.bytes += identity.size;
    } else {
        size.allocated = plus(size.allocated, identity.allocated);
    }
}

std::optional<std::map<std::uint64_t, SizeMeasurement::LinkedFiles::Links>> DirectoryMeasurer::Tally::linkedOutside()
    const {
    std::map<std::uint64_t, SizeMeasurement::LinkedFiles::Links> outside;
    for (const auto& [inode, bytes] : linkBytes) {
        // countEntry enters an inode in seenLinks before linkBytes, so at() finds it.
        const auto& met = seenLinks.at(inode);
        if (met.inside < met.total) outside.emplace(inode, met);
    }
    if (outside.empty()) return std::nullopt;
    return outside;
}

void DirectoryMeasurer::Tally::recordLink(const std::string& name, int parentFD, const std::string& relativePath) {
    std::array<char, maxLinkTargetBytes + 1> buffer{};
    // readlinkat writes no NUL and cuts a longer target silently, so the returned length alone
    // bounds the text.
    const ssize_t length = ::readlinkat(parentFD, name.c_str(), buffer.data(), maxLinkTargetBytes);
    std::optional<std::string> target;
    if (length >= 0) target = utf8Repaired(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
    // A failed read still leaves an entry for the path, without a target.
    links.insert_or_assign(relativePath, std::move(target));
}

}  // namespace qm
