#include "core/privileged/HelperFrame.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace qm::HelperFrame {

namespace {

constexpr std::size_t kHeaderBytes = 4;

[[noreturn]] void throwSocketError(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR) continue;
            throwSocketError("sending a frame to the helper socket");
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Fills `buffer` completely; false when the peer closed first or the deadline passed.
enum class Fill { done, closed, timedOut };
Fill readAll(int fd, char* buffer, std::size_t size, Deadline deadline, const Waiter& wait) {
    while (size > 0) {
        if (!wait(fd, deadline)) return Fill::timedOut;
        const ssize_t count = ::recv(fd, buffer, size, MSG_DONTWAIT);
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            if (errno == ECONNRESET) return Fill::closed;
            throwSocketError("reading a frame from the helper socket");
        }
        if (count == 0) return Fill::closed;
        buffer += count;
        size -= static_cast<std::size_t>(count);
    }
    return Fill::done;
}

Received::Status statusOf(Fill fill) {
    return fill == Fill::closed ? Received::Status::closed : Received::Status::timedOut;
}

}  // namespace

bool pollReadable(int fd, Deadline deadline) {
    for (;;) {
        int timeout = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) return false;
            timeout = left > INT32_MAX ? INT32_MAX : static_cast<int>(left);
        }
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, timeout);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) throwSocketError("waiting on the helper socket");
    }
}

void send(int fd, std::string_view payload) {
    if (payload.size() > UINT32_MAX) throw std::system_error(EMSGSIZE, std::generic_category(), "frame too large");
    const auto size = static_cast<std::uint32_t>(payload.size());
    const std::array<char, kHeaderBytes> header{static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                                                static_cast<char>(size >> 8), static_cast<char>(size)};
    writeAll(fd, header.data(), header.size());
    writeAll(fd, payload.data(), payload.size());
}

Received receive(int fd, std::size_t maxBytes, Deadline deadline, const Waiter& wait) {
    std::array<char, kHeaderBytes> header{};
    if (const auto fill = readAll(fd, header.data(), header.size(), deadline, wait); fill != Fill::done) {
        return {statusOf(fill), {}};
    }
    std::uint32_t size = 0;
    for (const char byte : header) size = (size << 8) | static_cast<unsigned char>(byte);
    if (size > maxBytes) return {Received::Status::tooLarge, {}};
    std::string payload(size, '\0');
    if (const auto fill = readAll(fd, payload.data(), payload.size(), deadline, wait); fill != Fill::done) {
        return {statusOf(fill), {}};
    }
    return {Received::Status::frame, std::move(payload)};
}

}  // namespace qm::HelperFrame
