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

// Writes two frames whole, one after the other, in one call where the socket has room, so that
// the peer never wakes to the first alone. Throws std::system_error.
void sendBoth(int fd, std::string_view first, std::string_view second);

// A frame this long or shorter goes into a socket with nothing queued at once (its buffer holds
// far more), without waiting for the peer to read.
inline constexpr std::size_t framedAtOnceBytes = 16 * 1024;

// Writes the frame whole as send() does, on a socket with nothing of the writer's queued, and
// calls `finishing` where the peer cannot have the whole frame yet and the writer waits on the
// peer no more: before a frame of at most `framedAtOnceBytes`, otherwise once every byte but the
// last is written and the socket has room for that one. So a peer slow to read holds the writer
// back before the call, never after. A peer that has not taken the frame by the deadline is given
// up on: std::system_error with ETIMEDOUT.
void send(int fd, std::string_view payload, const std::function<void()>& finishing, Deadline deadline = std::nullopt);

struct Received {
    // `reset`: the peer closed before the frame's first byte and left bytes sent to it unread, so
    // it never read the whole of what came before.
    enum class Status { frame, closed, reset, timedOut, tooLarge };
    Status status = Status::closed;
    std::string payload;  // the frame's bytes when the status is `frame`
};

// How a read of the frame's header and of its payload begins: with a wait, or with what has
// arrived already (waiting only when nothing has), for a peer that sends its frames at once.
enum class FirstRead { waits, takesWhatCame };

// Reads one frame of at most `maxBytes` before the deadline. A peer that closes before the frame
// is complete gives `closed` (`reset` as above); a length beyond `maxBytes` gives `tooLarge`
// before any payload is read. Throws std::system_error for a read error other than the peer
// resetting the connection.
Received receive(int fd, std::size_t maxBytes, Deadline deadline, const Waiter& wait = pollReadable,
                 FirstRead first = FirstRead::waits);

}  // namespace qm::HelperFrame
