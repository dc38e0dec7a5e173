/*
 * Carries a request to the helper's socket and brings the decoded response back. send() encodes
 * the request once and hands the same bytes and form to exchange() until a reply comes or the
 * attempts run out. exchange() sorts failures in two: an empty result means the helper did not
 * read the request, so repeating it cannot run it twice, while an exception ends the call at once.
 */
#include "core/privileged/HelperClient.h"

#include <sys/random.h>
#include <sys/socket.h>

#include <cerrno>
#include <cmath>
#include <system_error>
#include <thread>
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
    // getrandom may deliver fewer bytes than asked for, so each pass continues after the last byte
    // drawn: 20 bytes at first leave 12 to ask for.
    while (drawn < form.size()) {
        const ssize_t count = ::getrandom(form.data() + drawn, form.size() - drawn, 0);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) throw HelperClientError(HelperClientError::AuthorizationUnavailable{});
        drawn += static_cast<std::size_t>(count);
    }
    return form;
}

// The uid comes from the kernel's record of the peer, not from anything the peer sends.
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
    auto pause = firstRetryPause;
    for (int attempt = 1;; ++attempt) {
        if (const auto reply = exchange(bytes, form, request.answerTimeout())) {
            return PrivilegedCodec::decode<PrivilegedResponse>(*reply);
        }
        // Checked before the sleep, so the last failure is reported without a further pause: four
        // attempts are separated by 10, 20 and 40 ms, 70 ms in all.
        if (attempt == connectionAttempts) throwErrno(ECONNRESET, "the helper turned the connection away");
        std::this_thread::sleep_for(pause);
        pause *= 2;
    }
}

std::optional<std::string> HelperClient::exchange(const std::string& bytes, const std::string& form,
                                                  std::optional<double> timeout) const {
    FileDescriptor connection;
    try {
        connection = UnixSocket::connect(options_.socketPath);
    } catch (const std::system_error& error) {
        // The helper's queue had no room for the connection.
        if (error.code() == std::errc::resource_unavailable_try_again) return std::nullopt;
        throw;
    }
    // This must come before the send, so that neither the request nor the authorization form
    // reaches a server running under another uid.
    if (serverUID(connection.get()) != options_.serverUID)
        throw HelperClientError(HelperClientError::ProxyUnavailable{});
    try {
        HelperFrame::sendBoth(connection.get(), bytes, form);
    } catch (const std::system_error& error) {
        // Closed by the helper before the request was all sent: it cannot have read it.
        if (error.code() == std::errc::broken_pipe || error.code() == std::errc::connection_reset) return std::nullopt;
        throw;
    }
    HelperFrame::Deadline deadline;
    if (timeout) {
        // The clock starts once both frames are sent, so the deadline covers the wait for the
        // reply alone, and a retry gets a full one of its own.
        deadline = HelperFrame::Clock::now() +
                   std::chrono::duration_cast<HelperFrame::Clock::duration>(std::chrono::duration<double>(*timeout));
    }
    auto reply = HelperFrame::receive(connection.get(), maxResponseBytes, deadline, options_.wait);
    switch (reply.status) {
        case HelperFrame::Received::Status::frame:
            break;
        case HelperFrame::Received::Status::reset:
            return std::nullopt;
        case HelperFrame::Received::Status::timedOut:
            throw HelperClientError(HelperClientError::NoAnswer{static_cast<std::int64_t>(*timeout)});
        case HelperFrame::Received::Status::closed:
            // Unlike a reset, a plain close does not show that the request went unread; the helper
            // may have acted on it, so it is not sent again.
            throwErrno(ECONNRESET, "the helper closed the connection");
        case HelperFrame::Received::Status::tooLarge:
            throwErrno(EMSGSIZE, "the helper's reply is too large");
    }
    return std::move(reply.payload);
}

}  // namespace qm
