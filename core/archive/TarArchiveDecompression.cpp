/*
 * Drives a StreamDecoder over a whole file and passes what it makes to the tar parser. Each turn
 * of the loop checks for a reason to stop, refills the input window if it is used up, runs one
 * step and feeds its output before looking at the status. Problems met here are returned for the
 * caller to record; those the parser finds stay in the parser.
 */
#include "core/archive/TarArchiveDecompression.h"

#include <memory>

#include "core/catalog/L.h"
#include "core/fs/ReadAt.h"

namespace qm::TarArchive {

namespace {
constexpr std::size_t inputWindowSize = 1 << 20;
// The parser keeps nothing of what it is fed, so the output only has to stay in the cache: a
// larger window costs a copy through memory for every decoded byte.
constexpr std::size_t outputWindowSize = 64 << 10;
}  // namespace

std::optional<LocalizedMessage> decompress(int fd, StreamDecoder* decoder, Parser& parser,
                                           const CancellationCheck& isCancelled) {
    if (decoder == nullptr) {
        return L::core::archive::problemCannotDecompress();
    }
    const auto input = std::make_unique_for_overwrite<std::uint8_t[]>(inputWindowSize);
    const auto output = std::make_unique_for_overwrite<std::uint8_t[]>(outputWindowSize);
    decoder->setInput({});
    std::uint64_t offset = 0;
    bool atEndOfFile = false;
    while (true) {
        if (parser.hasProblem()) {
            return std::nullopt;
        }
        if (isCancelled && isCancelled()) {
            return L::core::archive::problemCancelled();
        }
        // The decoder reads from this buffer in place, so refilling it any sooner would overwrite
        // bytes not read yet.
        if (decoder->unreadInput() == 0 && !atEndOfFile) {
            const ssize_t count = readAt(fd, input.get(), inputWindowSize, offset);
            if (count < 0) {
                return L::core::archive::problemCannotRead();
            }
            offset += static_cast<std::uint64_t>(count);
            atEndOfFile = count == 0;
            decoder->setInput(std::span(input.get(), static_cast<std::size_t>(count)));
        }
        const auto step = decoder->process(std::span(output.get(), outputWindowSize), atEndOfFile);
        if (step.produced > 0) {
            parser.feed(std::span(output.get(), step.produced));
        }
        switch (step.status) {
            case StreamDecoder::Status::endOfStream:
                if (parser.isDone()) {
                    return std::nullopt;
                }
                return L::core::archive::problemEndsBeforeEndMarker();
            case StreamDecoder::Status::error:
                return L::core::archive::problemCompressedDataDamaged();
            case StreamDecoder::Status::wentOn:
                // A step without output is not enough to give up: it may have only taken in input.
                // The data ends early when the file and the window are used up as well.
                if (step.produced == 0 && atEndOfFile && decoder->unreadInput() == 0) {
                    return L::core::archive::problemCompressedDataEndsEarly();
                }
                break;
        }
    }
}

}  // namespace qm::TarArchive
