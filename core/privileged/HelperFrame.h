#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The framing of the helper's socket: each payload travels as a 4-byte big-endian length
// followed by that many bytes. A call sends two frames (the request JSON, then the authorization
// form) and gets one back (the response JSON).
namespace qm::HelperFrame {

using Clock = std::chrono::steady_clock;
// The moment a wait gives up; none waits without limit.
using Deadline = std::optional<Clock::time_point>;

// Blocks until `fd` has data to read (or its peer hung up) or the deadline passes; false when the
// deadline passed first. Injected so that tests reach a deadline without waiting for it.
using Waiter = std::function<bool(int fd, Deadline deadline)>;

// The waiter of every real caller: poll(2), again after a signal interrupts it.
bool pollReadable(int fd, Deadline deadline);

// Writes the frame whole (never raising SIGPIPE). Throws std::system_error.
void send(int fd, std::string_view payload);

// Writes the frame whole as send() does, and calls `beforeLastByte` once every byte but the last
// is written and the socket has room for that one: the peer cannot have the whole frame before
// the call, and a peer slow to read holds the writer back before it, not after.
void send(int fd, std::string_view payload, const std::function<void()>& beforeLastByte);

struct Received {
    // `reset`: the peer closed before the frame's first byte and left bytes sent to it unread, so
    // it never read the whole of what came before.
    enum class Status { frame, closed, reset, timedOut, tooLarge };
    Status status = Status::closed;
    std::string payload;  // the frame's bytes when the status is `frame`
};

// Reads one frame of at most `maxBytes` before the deadline. A peer that closes before the frame
// is complete gives `closed` (`reset` as above); a length beyond `maxBytes` gives `tooLarge`
// before any payload is read. Throws std::system_error for a read error other than the peer
// resetting the connection.
Received receive(int fd, std::size_t maxBytes, Deadline deadline, const Waiter& wait = pollReadable);

}  // namespace qm::HelperFrame
