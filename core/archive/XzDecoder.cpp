/*
 * Wraps liblzma's decoder: `create` sets the stream up, then the caller alternates `setInput` and
 * `process` until a step reports the end or an error. The input is borrowed, not copied, so it
 * must stay valid until it is read.
 */
#include "core/archive/XzDecoder.h"

#include <lzma.h>

namespace qm {

struct XzDecoder::Stream {
    lzma_stream lzma = LZMA_STREAM_INIT;
    bool initialised = false;
};

XzDecoder::XzDecoder() : stream_(std::make_unique<Stream>()) {}

XzDecoder::~XzDecoder() {
    // A decoder whose setup failed is destroyed too, and has nothing to end.
    if (stream_->initialised) {
        lzma_end(&stream_->lzma);
    }
}

std::unique_ptr<XzDecoder> XzDecoder::create() {
    std::unique_ptr<XzDecoder> decoder(new XzDecoder());
    if (lzma_stream_decoder(&decoder->stream_->lzma, memoryLimit, LZMA_CONCATENATED) != LZMA_OK) {
        return nullptr;
    }
    decoder->stream_->initialised = true;
    return decoder;
}

void XzDecoder::setInput(std::span<const std::uint8_t> input) {
    stream_->lzma.next_in = input.data();
    stream_->lzma.avail_in = input.size();
}

std::size_t XzDecoder::unreadInput() const { return stream_->lzma.avail_in; }

StreamDecoder::Step XzDecoder::process(std::span<std::uint8_t> output, bool finish) {
    auto& lzma = stream_->lzma;
    lzma.next_out = output.data();
    lzma.avail_out = output.size();
    // With concatenated streams liblzma reports the end only under LZMA_FINISH, so the last input
    // must come with `finish` set.
    const lzma_ret result = lzma_code(&lzma, finish ? LZMA_FINISH : LZMA_RUN);
    const std::size_t produced = output.size() - lzma.avail_out;
    switch (result) {
        case LZMA_STREAM_END:
            return {Status::endOfStream, produced};
        case LZMA_OK:
            return {Status::wentOn, produced};
        // Everything else, LZMA_BUF_ERROR (no progress twice in a row) included, is an error.
        default:
            return {Status::error, produced};
    }
}

}  // namespace qm
