/*
 * Passes a compressed archive from a descriptor through a StreamDecoder to the Parser, one window
 * of input and one of output at a time. A round refills the input only when the decoder has used
 * it up, decodes one step and feeds what came out to the parser. No message means the parser is
 * done; the other ways out say what stopped the work.
 */
#include "core/fs/TarArchiveDecompression.h"

#include <vector>

#include "core/catalog/L.h"
#include "core/fs/ReadAt.h"

namespace qm::TarArchive {

namespace {
constexpr std::size_t windowSize = 1 << 20;
}

std::optional<LocalizedMessage> decompress(int fd, std::uint64_t offset, StreamDecoder* decoder, Parser& parser,
                                           const CancellationCheck& isCancelled) {
    if (decoder == nullptr) {
        return L::core::archive::problemCannotDecompress();
    }
    std::vector<std::uint8_t> input(windowSize);
    std::vector<std::uint8_t> output(windowSize);
    decoder->setInput({});
    bool atEndOfFile = false;
    while (true) {
        // Asked before reading, so that nothing more is read or decoded once the parser has its
        // end.
        if (parser.isDone()) {
            return std::nullopt;
        }
        if (isCancelled && isCancelled()) {
            return L::core::archive::problemCancelled();
        }
        if (decoder->unreadInput() == 0 && !atEndOfFile) {
            const ssize_t count = readAt(fd, input.data(), input.size(), offset);
            if (count < 0) {
                return L::core::archive::problemCannotRead();
            }
            offset += static_cast<std::uint64_t>(count);
            // Only a read of 0 bytes marks the end; a short window is decoded first and the next
            // read finds the end.
            atEndOfFile = count == 0;
            decoder->setInput(std::span(input).first(static_cast<std::size_t>(count)));
        }
        const auto step = decoder->process(output, atEndOfFile);
        if (step.produced > 0) {
            parser.feed(std::span(output).first(step.produced));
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
                // No output, no input left and none to come: another round would only repeat this
                // one.
                if (step.produced == 0 && atEndOfFile && decoder->unreadInput() == 0) {
                    return L::core::archive::problemCompressedDataEndsEarly();
                }
                break;
        }
    }
}

}  // namespace qm::TarArchive
