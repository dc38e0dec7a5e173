#include "FakeHelperServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <system_error>

#include "core/privileged/HelperFrame.h"
#include "support/ErrnoError.h"

namespace qm::testing {

FakeHelperServer::FakeHelperServer(std::string path, std::vector<std::optional<std::string>> replies) : path_(std::move(path)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    listening_ = FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listening_.isOpen() || ::bind(listening_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listening_.get(), 16) != 0) {
        throwErrno("making the fake helper's socket");
    }
    thread_ = std::jthread([this, replies = std::move(replies)](std::stop_token stop) {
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
    thread_.request_stop();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    const FileDescriptor wake(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ::connect(wake.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
}

std::vector<FakeHelperServer::Received> FakeHelperServer::served() {
    thread_.join();
    return received_;
}

bool FakeHelperServer::connectionWaiting() const {
    pollfd entry{listening_.get(), POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

}  // namespace qm::testing
