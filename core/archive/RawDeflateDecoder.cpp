/*
 * Decodes headerless DEFLATE data by stepping zlib's inflate over windows the caller owns. A
 * decoder comes only from `create`, so one that a caller holds has a stream zlib has set up.
 * `setInput` lends it input, and each `process` call writes into the output window given for that
 * call.
 */
#include "core/archive/RawDeflateDecoder.h"

#include <zlib.h>

namespace qm {

struct RawDeflateDecoder::Stream {
    z_stream z{};
    // Set only once inflateInit2 has succeeded, so that the destructor does not call inflateEnd on
    // a stream zlib never set up.
    bool initialised = false;
};

RawDeflateDecoder::RawDeflateDecoder() : stream_(std::make_unique<Stream>()) {}

RawDeflateDecoder::~RawDeflateDecoder() {
    if (stream_->initialised) {
        inflateEnd(&stream_->z);
    }
}

std::unique_ptr<RawDeflateDecoder> RawDeflateDecoder::create() {
    std::unique_ptr<RawDeflateDecoder> decoder(new RawDeflateDecoder());
    // Negative window bits select raw DEFLATE data with a 32 KiB window.
    if (inflateInit2(&decoder->stream_->z, -MAX_WBITS) != Z_OK) {
        return nullptr;
    }
    decoder->stream_->initialised = true;
    return decoder;
}

void RawDeflateDecoder::setInput(std::span<const std::uint8_t> input) {
    stream_->z.next_in = const_cast<Bytef*>(input.data());
    stream_->z.avail_in = static_cast<uInt>(input.size());
}

std::size_t RawDeflateDecoder::unreadInput() const { return stream_->z.avail_in; }

StreamDecoder::Step RawDeflateDecoder::process(std::span<std::uint8_t> output, bool /*finish*/) {
    auto& z = stream_->z;
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    const int result = inflate(&z, Z_NO_FLUSH);
    // zlib counts `avail_out` down: a 65,536-byte window with 1,000 bytes left over has produced
    // 64,536.
    const std::size_t produced = output.size() - z.avail_out;
    switch (result) {
        case Z_STREAM_END:
            return {Status::endOfStream, produced};
        // Z_BUF_ERROR only says that no progress was possible: the input ran out.
        case Z_OK:
        case Z_BUF_ERROR:
            return {Status::wentOn, produced};
        default:
            return {Status::error, produced};
    }
}

}  // namespace qm
