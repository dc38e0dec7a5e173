// Feeds arbitrary bytes to the ZIP directory reader as a whole archive in memory (nested
// archives inside it are inflated and read too) and straight to the raw DEFLATE decoder, and
// checks what every listing promises: at most one entry past the limit, sizes and checksums for
// top-level names only, and an incomplete listing whenever something stopped the reader.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/archive/ZipDirectoryReader.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkListing(const qm::ArchiveInspector::Listing& listing) {
    require(listing.entries.size() <= static_cast<std::size_t>(qm::ArchiveInspector::maxListedEntries) + 1);
    require(listing.values.count() <= listing.entries.size());
    for (const auto& name : listing.entries) require(listing.size(name).has_value() == listing.crc(name).has_value());
    for (const auto& problem : listing.problems) {
        require(problem.key.empty() || problem.key.starts_with("core.archive.problem.") || problem.key == "@joined");
        require(!problem.english.empty());
    }
    require(listing.isFullyInspected() == (listing.problems.empty() && !listing.encrypted));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    checkListing(qm::ArchiveInspector::readZipDirectory(qm::ArchiveInspector::ZipByteSource::memory(bytes), 0));
    // The first byte picks an expected size for the decoder, so short and long outputs both run.
    if (!bytes.empty()) {
        const auto inflated = qm::ArchiveInspector::inflate(bytes.subspan(1), std::int64_t{bytes[0]} * 64);
        require(!inflated || inflated->size() == std::size_t{bytes[0]} * 64);
    }
    return 0;
}
