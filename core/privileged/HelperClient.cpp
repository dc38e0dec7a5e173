#include "core/privileged/HelperClient.h"

#include <sys/random.h>
#include <sys/socket.h>

#include <cerrno>
#include <cmath>
#include <system_error>
#include <utility>

#include "core/base/FileDescriptor.h"
#include "core/privileged/HelperClientError.h"
#include "core/privileged/PrivilegedCodec.h"
#include "core/privileged/UnixSocket.h"

namespace qm {

namespace {

constexpr std::size_t kFormBytes = 32;

[[noreturn]] void throwErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

std::string authorizationForm() {
    std::string form(kFormBytes, '\0');
    std::size_t drawn = 0;
    while (drawn < form.size()) {
        const ssize_t count = ::getrandom(form.data() + drawn, form.size() - drawn, 0);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) throw HelperClientError(HelperClientError::AuthorizationUnavailable{});
        drawn += static_cast<std::size_t>(count);
    }
    return form;
}

std::uint32_t serverUID(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        throw HelperClientError(HelperClientError::ProxyUnavailable{});
    }
    return credentials.uid;
}

}  // namespace

HelperClient::HelperClient(std::shared_ptr<HelperDaemonManaging> daemon, std::optional<std::string> bundleIdentifier,
                           std::string bundlePath, Options options)
    : daemon_(std::move(daemon)),
      bundleIdentifier_(std::move(bundleIdentifier)),
      bundlePath_(std::move(bundlePath)),
      options_(std::move(options)) {}

PrivilegedResponse HelperClient::perform(const PrivilegedRequest& request) {
    if (!request.answerTimeout()) {
        // Any answer will do: it shows the helper is there before a call that may wait unbounded.
        send(PrivilegedRequest{PrivilegedRequest::Ping{}});
    }
    return send(request);
}

PrivilegedResponse HelperClient::send(const PrivilegedRequest& request) const {
    const auto bytes = PrivilegedCodec::encode(request);
    const auto form = authorizationForm();
    const auto connection = UnixSocket::connect(options_.socketPath);
    if (serverUID(connection.get()) != options_.serverUID)
        throw HelperClientError(HelperClientError::ProxyUnavailable{});
    HelperFrame::send(connection.get(), bytes);
    HelperFrame::send(connection.get(), form);
    const auto timeout = request.answerTimeout();
    HelperFrame::Deadline deadline;
    if (timeout) {
        deadline = HelperFrame::Clock::now() +
                   std::chrono::duration_cast<HelperFrame::Clock::duration>(std::chrono::duration<double>(*timeout));
    }
    const auto reply = HelperFrame::receive(connection.get(), maxResponseBytes, deadline, options_.wait);
    switch (reply.status) {
        case HelperFrame::Received::Status::frame:
            break;
        case HelperFrame::Received::Status::timedOut:
            throw HelperClientError(HelperClientError::NoAnswer{static_cast<std::int64_t>(*timeout)});
        case HelperFrame::Received::Status::closed:
            throwErrno(ECONNRESET, "the helper closed the connection");
        case HelperFrame::Received::Status::tooLarge:
            throwErrno(EMSGSIZE, "the helper's reply is too large");
    }
    return PrivilegedCodec::decode<PrivilegedResponse>(reply.payload);
}

}  // namespace qm
