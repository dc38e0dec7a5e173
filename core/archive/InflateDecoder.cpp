/*
 * Wraps zlib's inflate as a step-by-step decoder for raw DEFLATE data or for gzip files made of
 * several members. The caller obtains a decoder from create, hands over bytes with setInput and
 * calls process until it reports the end or an error. For gzip, `place` carries the position
 * between members from one call to the next, so a member boundary may fall anywhere in the input.
 */
#include "core/archive/InflateDecoder.h"

#include <zlib.h>

#include <algorithm>

namespace qm {

namespace {
// Negative window bits select raw DEFLATE data with a 32 KiB window; 16 added, the gzip wrapper,
// whose trailer zlib checks.
constexpr int rawWindowBits = -MAX_WBITS;
constexpr int gzipWindowBits = 16 + MAX_WBITS;
}  // namespace

struct InflateDecoder::Stream {
    // Where a gzip file's input stands: inside a member, right after one, or in zero bytes after one.
    enum class Place { member, afterMember, zeroPadding };

    z_stream z{};
    // Set once inflateInit2 has succeeded; the destructor calls inflateEnd only then, so a decoder
    // that create gives up on is destroyed without it.
    bool initialised = false;
    Framing framing = Framing::raw;
    Place place = Place::member;
};

InflateDecoder::InflateDecoder() : stream_(std::make_unique<Stream>()) {}

InflateDecoder::~InflateDecoder() {
    if (stream_->initialised) {
        inflateEnd(&stream_->z);
    }
}

std::unique_ptr<InflateDecoder> InflateDecoder::create(Framing framing) {
    std::unique_ptr<InflateDecoder> decoder(new InflateDecoder());
    decoder->stream_->framing = framing;
    if (inflateInit2(&decoder->stream_->z, framing == Framing::raw ? rawWindowBits : gzipWindowBits) != Z_OK) {
        return nullptr;
    }
    decoder->stream_->initialised = true;
    return decoder;
}

// The bytes are not copied: they must stay alive and unchanged until they are consumed. Unread
// input from an earlier call is replaced, and the size has to fit zlib's uInt.
void InflateDecoder::setInput(std::span<const std::uint8_t> input) {
    stream_->z.next_in = const_cast<Bytef*>(input.data());
    stream_->z.avail_in = static_cast<uInt>(input.size());
}

std::size_t InflateDecoder::unreadInput() const { return stream_->z.avail_in; }

bool InflateDecoder::startNextMember() {
    auto& z = stream_->z;
    const std::span<const std::uint8_t> unread(z.next_in, z.avail_in);
    const auto nonZero = std::ranges::find_if(unread, [](std::uint8_t byte) { return byte != 0; });
    // Remembered across calls: once a zero byte has followed a member, just more zeros are
    // accepted, even if the next bytes arrive with a later setInput.
    if (nonZero != unread.begin()) {
        stream_->place = Stream::Place::zeroPadding;
    }
    const auto passed = static_cast<uInt>(nonZero - unread.begin());
    z.next_in += passed;
    z.avail_in -= passed;
    // Nothing but zeros, or nothing at all, was left. `place` is not `member` then, which is how
    // process tells this from a new member.
    if (z.avail_in == 0) {
        return true;
    }
    // inflateReset keeps the window setting and the input pointer, so decoding goes on at the
    // first byte of the next member.
    if (stream_->place == Stream::Place::zeroPadding || inflateReset(&z) != Z_OK) {
        return false;
    }
    stream_->place = Stream::Place::member;
    return true;
}

StreamDecoder::Step InflateDecoder::process(std::span<std::uint8_t> output, bool finish) {
    auto& z = stream_->z;
    if (stream_->place != Stream::Place::member) {
        if (!startNextMember()) {
            return {Status::error, 0};
        }
        if (stream_->place != Stream::Place::member) {
            return {finish ? Status::endOfStream : Status::wentOn, 0};
        }
    }
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    const int result = inflate(&z, Z_NO_FLUSH);
    // avail_out is the space left over: of 4096 bytes with 1000 left, 3096 were produced.
    const std::size_t produced = output.size() - z.avail_out;
    switch (result) {
        case Z_STREAM_END:
            // Raw data has a single end; bytes after it stay counted in unreadInput.
            if (stream_->framing == Framing::raw) {
                return {Status::endOfStream, produced};
            }
            stream_->place = Stream::Place::afterMember;
            // With input left, or more to come, the end of a member is not the end of the file;
            // the next call looks at what follows it.
            return {finish && z.avail_in == 0 ? Status::endOfStream : Status::wentOn, produced};
        // Z_BUF_ERROR only says that no progress was possible: the input ran out.
        case Z_OK:
        case Z_BUF_ERROR:
            return {Status::wentOn, produced};
        default:
            return {Status::error, produced};
    }
}

}  // namespace qm
