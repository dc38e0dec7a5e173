/*
 * Plays the client side of a helper call: each exchange opens its own connection, sends the
 * request frame, then the authorization frame, and waits for a single reply.
 */
#include "tests/helper/HelperExchange.h"

#include <sys/random.h>

#include "core/base/FileDescriptor.h"
#include "core/privileged/HelperFrame.h"
#include "core/privileged/UnixSocket.h"
#include "support/ErrnoError.h"

namespace qm::testing {

FileDescriptor connectTo(const std::string& socketPath) { return UnixSocket::connect(socketPath); }

std::optional<std::string> exchange(const std::string& socketPath, std::string_view request,
                                    std::string_view authorization) {
    const auto fd = connectTo(socketPath);
    try {
        HelperFrame::send(fd.get(), request);
        HelperFrame::send(fd.get(), authorization);
    } catch (const std::system_error&) {
        // A helper that closed at once leaves the frames unsent; the reply tells.
    }
    // No deadline is given, so a helper that neither replies nor closes keeps the caller waiting
    // here.
    auto reply = HelperFrame::receive(fd.get(), 64 * 1024 * 1024, std::nullopt);
    if (reply.status != HelperFrame::Received::Status::frame) return std::nullopt;
    return reply.payload;
}

std::string randomForm() {
    std::string form(32, '\0');
    // Both -1 and a short count differ from 32, so a partly filled form is never returned.
    if (::getrandom(form.data(), form.size(), 0) != static_cast<ssize_t>(form.size())) throwErrno("drawing a form");
    return form;
}

}  // namespace qm::testing
