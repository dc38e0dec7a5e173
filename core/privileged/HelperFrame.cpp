#include "core/privileged/HelperFrame.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <span>
#include <system_error>

namespace qm::HelperFrame {

namespace {

constexpr std::size_t kHeaderBytes = 4;

[[noreturn]] void throwSocketError(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// The milliseconds poll(2) is to wait until the deadline: -1 without one, none once it passed.
std::optional<int> pollTimeout(Deadline deadline) {
    if (!deadline) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    return left > INT32_MAX ? INT32_MAX : static_cast<int>(left);
}

// Waits until `fd` is ready for `events` (or its peer hung up); false once the deadline passed first.
bool pollFor(int fd, short events, Deadline deadline) {
    for (;;) {
        const auto timeout = pollTimeout(deadline);
        if (!timeout) return false;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, *timeout);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) throwSocketError("waiting on the helper socket");
    }
}

// Waits until `fd` has room to write; throws ETIMEDOUT once the deadline passed first.
void waitWritable(int fd, Deadline deadline) {
    if (!pollFor(fd, POLLOUT, deadline)) {
        throw std::system_error(ETIMEDOUT, std::generic_category(), "the peer took no frame in time");
    }
}

// Writes the parts whole, in as few calls as the socket allows. With a deadline no write blocks:
// a peer that stops reading is given up on when it passes.
void writeParts(int fd, std::span<iovec> parts, Deadline deadline = std::nullopt) {
    const int flags = MSG_NOSIGNAL | (deadline ? MSG_DONTWAIT : 0);
    while (!parts.empty()) {
        msghdr message{};
        message.msg_iov = parts.data();
        message.msg_iovlen = parts.size();
        const ssize_t sent = ::sendmsg(fd, &message, flags);
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (deadline && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                waitWritable(fd, deadline);
                continue;
            }
            throwSocketError("sending a frame to the helper socket");
        }
        auto written = static_cast<std::size_t>(sent);
        while (!parts.empty() && written >= parts.front().iov_len) {
            written -= parts.front().iov_len;
            parts = parts.subspan(1);
        }
        if (!parts.empty()) {
            parts.front().iov_base = static_cast<char*>(parts.front().iov_base) + written;
            parts.front().iov_len -= written;
        }
    }
}

// The frame's two parts, its header and its payload, as one run of bytes.
class Frame {
public:
    explicit Frame(std::string_view payload) : payload_(payload) {
        if (payload.size() > UINT32_MAX) throw std::system_error(EMSGSIZE, std::generic_category(), "frame too large");
        const auto size = static_cast<std::uint32_t>(payload.size());
        header_ = {static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                   static_cast<char>(size)};
    }

    std::size_t size() const { return header_.size() + payload_.size(); }

    // The bytes from `from` up to `end`, as at most two parts.
    std::size_t parts(std::size_t from, std::size_t end, std::span<iovec, 2> into) const {
        std::size_t count = 0;
        if (from < header_.size()) {
            into[count++] = {const_cast<char*>(header_.data() + from), std::min(header_.size(), end) - from};
        }
        if (end > header_.size()) {
            const std::size_t start = std::max(from, header_.size()) - header_.size();
            into[count++] = {const_cast<char*>(payload_.data() + start), end - header_.size() - start};
        }
        return count;
    }

    // Writes the bytes from `from` up to `end`.
    void write(int fd, std::size_t from, std::size_t end, Deadline deadline = std::nullopt) const {
        std::array<iovec, 2> all{};
        writeParts(fd, std::span(all).first(parts(from, end, all)), deadline);
    }

private:
    std::array<char, kHeaderBytes> header_{};
    std::string_view payload_;
};

// Fills `buffer` completely, or says why not: the peer closed (`reset`: with bytes sent to it
// unread, before any byte came), or the deadline passed.
enum class Fill { done, closed, reset, timedOut };
Fill readAll(int fd, char* buffer, std::size_t size, Deadline deadline, const Waiter& wait, FirstRead first) {
    const std::size_t wanted = size;
    bool waitsNow = first == FirstRead::waits;
    while (size > 0) {
        if (waitsNow && !wait(fd, deadline)) return Fill::timedOut;
        waitsNow = true;
        const ssize_t count = ::recv(fd, buffer, size, MSG_DONTWAIT);
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            if (errno == ECONNRESET) return size == wanted ? Fill::reset : Fill::closed;
            throwSocketError("reading a frame from the helper socket");
        }
        if (count == 0) return Fill::closed;
        buffer += count;
        size -= static_cast<std::size_t>(count);
    }
    return Fill::done;
}

Received::Status statusOf(Fill fill) {
    switch (fill) {
        case Fill::reset:
            return Received::Status::reset;
        case Fill::timedOut:
            return Received::Status::timedOut;
        default:
            return Received::Status::closed;
    }
}

}  // namespace

bool pollReadable(int fd, Deadline deadline) { return pollFor(fd, POLLIN, deadline); }

void send(int fd, std::string_view payload) {
    const Frame frame(payload);
    frame.write(fd, 0, frame.size());
}

void sendBoth(int fd, std::string_view first, std::string_view second) {
    const Frame one(first);
    const Frame two(second);
    std::array<iovec, 4> all{};
    const std::size_t count = one.parts(0, one.size(), std::span(all).first<2>());
    const std::size_t more = two.parts(0, two.size(), std::span(all).subspan(count).first<2>());
    writeParts(fd, std::span(all).first(count + more));
}

void send(int fd, std::string_view payload, const std::function<void()>& finishing, Deadline deadline) {
    const Frame frame(payload);
    if (frame.size() <= framedAtOnceBytes) {
        finishing();
        frame.write(fd, 0, frame.size(), deadline);
        return;
    }
    const std::size_t last = frame.size() - 1;
    frame.write(fd, 0, last, deadline);
    waitWritable(fd, deadline);
    finishing();
    frame.write(fd, last, frame.size(), deadline);
}

Received receive(int fd, std::size_t maxBytes, Deadline deadline, const Waiter& wait, FirstRead first) {
    std::array<char, kHeaderBytes> header{};
    if (const auto fill = readAll(fd, header.data(), header.size(), deadline, wait, first); fill != Fill::done) {
        return {statusOf(fill), {}};
    }
    std::uint32_t size = 0;
    for (const char byte : header) size = (size << 8) | static_cast<unsigned char>(byte);
    if (size > maxBytes) return {Received::Status::tooLarge, {}};
    std::string payload(size, '\0');
    if (const auto fill = readAll(fd, payload.data(), payload.size(), deadline, wait, first); fill != Fill::done) {
        // Part of the frame came: a reset now is no longer before its first byte.
        return {fill == Fill::reset ? Received::Status::closed : statusOf(fill), {}};
    }
    return {Received::Status::frame, std::move(payload)};
}

}  // namespace qm::HelperFrame
