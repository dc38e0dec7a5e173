/*
 * Opens a tar file, picks the way to read it from its first bytes and runs the tar data through
 * one Parser, whose `finish` gives the listing. `list` opens and checks the file, then hands over
 * to `listOpenFile`, which sends plain data through `readPlain` and gzip or xz data through
 * `decompress`. A file turned away before parsing gives a listing with one problem and nothing
 * else, while trouble met during reading is recorded in the parser, so the entries found before it
 * are kept.
 */
#include "core/archive/TarArchive.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/archive/ArchiveProblemSummary.h"
#include "core/archive/GzipMemberHeader.h"
#include "core/archive/InflateDecoder.h"
#include "core/archive/TarArchiveDecompression.h"
#include "core/archive/TarArchiveParser.h"
#include "core/archive/TarCompression.h"
#include "core/archive/XzDecoder.h"
#include "core/base/FileDescriptor.h"
#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/ReadAt.h"

namespace qm::TarArchive {

namespace {

constexpr std::size_t readChunkSize = 1 << 20;

Listing refusal(LocalizedMessage problem) {
    Listing listing;
    listing.problems.push_back(std::move(problem));
    return listing;
}

Compression compressionOfFile(int fd) {
    std::array<std::uint8_t, compressionSignatureLength> signature{};
    const ssize_t count = readAt(fd, signature.data(), signature.size(), 0);
    // A failed read is clamped to 0, since a negative count would turn into a huge length; a short
    // file gives just the bytes it has.
    return compressionOf(std::span(signature).first(static_cast<std::size_t>(std::max<ssize_t>(count, 0))));
}

void readPlain(int fd, Parser& parser, const CancellationCheck& isCancelled) {
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(readChunkSize);
    // Starts at the beginning again, so the bytes already looked at for the signature reach the
    // parser too.
    std::uint64_t offset = 0;
    while (true) {
        if (isCancelled && isCancelled()) {
            parser.fail(L::core::archive::problemCancelled());
            return;
        }
        const ssize_t count = readAt(fd, buffer.get(), readChunkSize, offset);
        if (count < 0) {
            parser.fail(L::core::archive::problemCannotRead());
            return;
        }
        // The end of the file is no problem here: `finish` adds one when the parser has not met
        // the end marker.
        if (count == 0) {
            return;
        }
        parser.feed(std::span(buffer.get(), static_cast<std::size_t>(count)));
        if (parser.isDone()) {
            return;
        }
        offset += static_cast<std::uint64_t>(count);
    }
}

}  // namespace

std::string Entry::displayPath() const { return kind == EntryKind::directory ? path + "/" : path.str(); }

json::Value qmJsonEncode(const EntryPath& path, const json::Encoder& encoder) {
    return json::encode(path.str(), encoder);
}

EntryPath qmJsonDecode(std::type_identity<EntryPath>, const json::Value& json, json::Decoder& decoder) {
    return json::decode<std::string>(json, decoder);
}

LocalizedMessage Listing::problemSummary() const { return joinedBySemicolons(problems); }

Listing list(const std::string& path, const Limits& limits, const CancellationCheck& isCancelled) {
    // Without O_NONBLOCK a named pipe given a tar name would hold the open until a writer came.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen()) {
        return refusal(L::core::archive::problemCannotOpenWithError(std::strerror(errno)));
    }
    struct stat status {};
    // Asks the open descriptor and not the path, so the file checked is the one read even if the
    // path is replaced meanwhile.
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return refusal(L::core::archive::problemNotRegularFile());
    }
    // Has to come before `listOpenFile`, which reads from the file at once to find the signature.
    if (identityFromStat(status).isDataless()) {
        return refusal(L::core::archive::problemCloudPlaceholder());
    }
    return listOpenFile(fd.get(), static_cast<std::uint64_t>(status.st_size), limits, isCancelled);
}

Listing listOpenFile(int fd, std::uint64_t fileSize, const Limits& limits, const CancellationCheck& isCancelled) {
    Parser parser(limits);
    const auto decode = [&](std::unique_ptr<StreamDecoder> decoder) {
        if (auto problem = decompress(fd, decoder.get(), parser, isCancelled)) {
            parser.fail(std::move(*problem));
        }
    };
    switch (compressionOfFile(fd)) {
        case Compression::none:
            readPlain(fd, parser, isCancelled);
            break;
        case Compression::gzip:
            // Only whether there is a length matters: the decoder starts at the first byte of the
            // file and reads the header itself.
            if (!gzipHeaderLength(fd, fileSize)) {
                return refusal(L::core::archive::problemUnsupportedGzip());
            }
            decode(InflateDecoder::create(InflateDecoder::Framing::gzipMembers));
            break;
        case Compression::xz:
            decode(XzDecoder::create());
            break;
        case Compression::other:
            return refusal(L::core::archive::problemUnsupportedCompression());
    }
    // Also reached after a failure, so a listing that stopped midway still gets the digest of the
    // entries found.
    return parser.finish();
}

}  // namespace qm::TarArchive
