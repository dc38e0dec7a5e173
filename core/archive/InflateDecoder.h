#pragma once

#include <memory>

#include "core/archive/StreamDecoder.h"

namespace qm {

// A DEFLATE (RFC 1951) decoder on zlib, for one of two framings:
// - `raw`: DEFLATE data without any zlib or gzip framing, as ZIP entries hold it;
// - `gzipMembers`: a gzip file (RFC 1952) whose members are read in turn, each with its header,
//   CRC-32 and length checked, as `gzip -d` does: zero bytes after a member are passed over to
//   the end, and anything else after a member must be another member. The end of the stream is
//   reported only when the input is finished after a whole member.
class InflateDecoder final : public StreamDecoder {
public:
    enum class Framing { raw, gzipMembers };

    // Nothing when zlib cannot set up a stream.
    static std::unique_ptr<InflateDecoder> create(Framing framing);
    ~InflateDecoder() override;

    void setInput(std::span<const std::uint8_t> input) override;
    std::size_t unreadInput() const override;
    Step process(std::span<std::uint8_t> output, bool finish) override;

private:
    InflateDecoder();
    // Passes the zero bytes after a gzip member and readies the stream for the next member;
    // false when something else than zeros follows the padding.
    bool startNextMember();

    struct Stream;
    std::unique_ptr<Stream> stream_;
};

}  // namespace qm
