/*
 * Answers one side of a socket on a thread of its own, following the script given at construction.
 * The listening socket is opened before the thread starts, so a client can connect as soon as the
 * constructor returns. The thread alone appends to the received requests and the caller reads them
 * after joining it, so they need no lock.
 */
#include "tests/core/privileged/FakeHelperServer.h"

#include <poll.h>
#include <sys/socket.h>

#include <system_error>

#include "core/privileged/HelperFrame.h"
#include "core/privileged/UnixSocket.h"

namespace qm::testing {

FakeHelperServer::FakeHelperServer(std::string path, std::vector<std::optional<std::string>> replies,
                                   std::size_t turnedAway)
    : path_(std::move(path)) {
    listening_ = UnixSocket::listen(path_, 0600, 16);
    thread_ = std::jthread([this, replies = std::move(replies), turnedAway](std::stop_token stop) {
        for (std::size_t index = 0; index < turnedAway; ++index) {
            const FileDescriptor connection(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!connection.isOpen() || stop.stop_requested()) return;
        }
        for (const auto& reply : replies) {
            FileDescriptor connection(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!connection.isOpen() || stop.stop_requested()) return;
            const auto request = HelperFrame::receive(connection.get(), 1 << 20, std::nullopt);
            const auto form = HelperFrame::receive(connection.get(), 1 << 10, std::nullopt);
            received_.push_back({request.payload, form.payload.size()});
            try {
                if (reply) HelperFrame::send(connection.get(), *reply);
            } catch (const std::system_error&) {
                // The client went away first (it refused this server): nothing to answer.
            }
        }
    });
}

FakeHelperServer::~FakeHelperServer() {
    // A server still waiting for a connection is released by one that closes at once.
    if (!thread_.joinable()) return;
    // The stop comes before the connection that wakes accept4, so the thread sees it and returns
    // without reading. The jthread, declared last, is then joined before the other members go.
    thread_.request_stop();
    try {
        UnixSocket::connect(path_);
    } catch (const std::system_error&) {
        // Nothing listens any more: nothing waits either.
    }
}

std::vector<FakeHelperServer::Received> FakeHelperServer::served() {
    // A second call would throw: the thread is joined already.
    thread_.join();
    return received_;
}

bool FakeHelperServer::connectionWaiting() const {
    pollfd entry{listening_.get(), POLLIN, 0};
    // A timeout of 0 asks without waiting.
    return ::poll(&entry, 1, 0) > 0;
}

}  // namespace qm::testing
