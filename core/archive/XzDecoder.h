#pragma once

#include <memory>

#include "core/archive/StreamDecoder.h"

namespace qm {

// An xz decoder on liblzma for the xz streams of a file, one after another with their stream
// padding, as `xz -d` reads them: each block's integrity check, the index and the footer are
// verified, and the end of the stream is reported only when the input is finished after a whole
// stream. Its memory is capped, so a stream that declares a huge dictionary is refused as an error.
class XzDecoder final : public StreamDecoder {
public:
    static constexpr std::uint64_t memoryLimit = 256ULL << 20;

    // Nothing when liblzma cannot set up a stream.
    static std::unique_ptr<XzDecoder> create();
    ~XzDecoder() override;

    void setInput(std::span<const std::uint8_t> input) override;
    std::size_t unreadInput() const override;
    Step process(std::span<std::uint8_t> output, bool finish) override;

private:
    XzDecoder();
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

}  // namespace qm
