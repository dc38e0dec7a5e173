#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qm {

// A decompressor driven in steps over caller-owned input and output windows, as the archive
// readers use it: each step reports that it went on, reached the end of the compressed stream
// or met an error.
class StreamDecoder {
public:
    enum class Status { wentOn, endOfStream, error };
    struct Step {
        Status status = Status::wentOn;
        std::size_t produced = 0;  // bytes written to the output window
    };

    virtual ~StreamDecoder() = default;

    // The next input; the window must stay valid until the decoder has read all of it.
    virtual void setInput(std::span<const std::uint8_t> input) = 0;
    // Bytes of the last input the decoder has not read yet.
    virtual std::size_t unreadInput() const = 0;
    // Runs one step into `output`; `finish` says that no input follows what was given.
    virtual Step process(std::span<std::uint8_t> output, bool finish) = 0;
};

}  // namespace qm
