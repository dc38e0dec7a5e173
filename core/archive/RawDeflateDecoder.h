#pragma once

#include <memory>

#include "core/archive/StreamDecoder.h"

namespace qm {

// A raw DEFLATE (RFC 1951) decoder on zlib, without any zlib or gzip framing.
class RawDeflateDecoder final : public StreamDecoder {
public:
    // Nothing when zlib cannot set up a stream.
    static std::unique_ptr<RawDeflateDecoder> create();
    ~RawDeflateDecoder() override;

    void setInput(std::span<const std::uint8_t> input) override;
    std::size_t unreadInput() const override;
    Step process(std::span<std::uint8_t> output, bool finish) override;

private:
    RawDeflateDecoder();
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

}  // namespace qm
