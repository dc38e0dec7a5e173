// Feeds arbitrary bytes to the tar listing, both as a whole file (plain, gzip or xz, told by the
// first bytes) and straight to the parser in small chunks, and checks what every listing
// promises: normalised entry paths, at most two distinct problems, a digest whenever data was read.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/archive/TarArchive.h"
#include "core/archive/TarArchiveFields.h"
#include "core/archive/TarArchiveParser.h"
#include "core/base/FileDescriptor.h"

namespace {

// Small limits keep each run short and its memory low; the limits' own code still runs.
const qm::TarArchive::Limits fuzzLimits{.maxEntries = 500, .maxExpandedBytes = 4 << 20, .maxMetadataBytes = 64 << 10};

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkListing(const qm::TarArchive::Listing& listing) {
    for (const auto& entry : listing.entries) {
        require(!entry.path.empty());
        require(qm::TarArchive::normalizedEntryPath(entry.path) == entry.path);
    }
    require(listing.problems.size() <= 2);
    if (listing.problems.size() == 2) {
        require(!(listing.problems[0] == listing.problems[1]));
    }
    require(listing.digest.empty() || listing.digest.size() == 64);
    require(listing.entries.size() <= static_cast<std::size_t>(fuzzLimits.maxEntries) + 1);
}

void listAsFile(std::span<const std::uint8_t> bytes) {
    const qm::FileDescriptor fd(::memfd_create("tar-fuzz", MFD_CLOEXEC));
    require(fd.isOpen());
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        require(count > 0);
        written += static_cast<std::size_t>(count);
    }
    checkListing(qm::TarArchive::listOpenFile(fd.get(), bytes.size(), fuzzLimits, [] { return false; }));
}

void listInChunks(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return;
    }
    // The first byte picks the chunk size, so header and record boundaries fall anywhere.
    const std::size_t chunk = std::size_t{bytes[0]} + 1;
    bytes = bytes.subspan(1);
    qm::TarArchive::Parser parser(fuzzLimits);
    while (!bytes.empty()) {
        const std::size_t size = std::min(chunk, bytes.size());
        parser.feed(bytes.first(size));
        bytes = bytes.subspan(size);
    }
    checkListing(parser.finish());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    listAsFile(bytes);
    listInChunks(bytes);
    return 0;
}
