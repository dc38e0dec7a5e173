/*
 * Opens both ends of the helper's Unix stream transport, turning each failed system call into an
 * exception that names the path; descriptors opened before a failure close on the way out.
 */
#include "core/privileged/UnixSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace qm::UnixSocket {

namespace {

[[noreturn]] void failSocket(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

sockaddr_un addressOf(const std::string& path, const std::string& what) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating null: with the 108 bytes Linux provides, 107
    // characters fit and 108 do not. An empty path is refused with the same error.
    if (path.empty() || path.size() >= sizeof address.sun_path) failSocket(ENAMETOOLONG, what);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

FileDescriptor streamSocket(const std::string& what) {
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.isOpen()) failSocket(errno, what);
    return fd;
}

}  // namespace

FileDescriptor connect(const std::string& path) {
    const std::string what = "connecting to " + path;
    const auto address = addressOf(path, what);
    auto fd = streamSocket(what);
    while (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // A signal may interrupt the call, which is then simply repeated.
        if (errno != EINTR) failSocket(errno, what);
    }
    return fd;
}

FileDescriptor listen(const std::string& path, mode_t mode, int backlog) {
    const std::string what = "listening at " + path;
    const auto address = addressOf(path, what);
    auto fd = streamSocket(what);
    // The mode is set between binding and listening, so no client can connect before it applies.
    // The chain stops at the first failure, so `errno` belongs to that call.
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), mode) != 0 || ::listen(fd.get(), backlog) != 0) {
        failSocket(errno, what);
    }
    return fd;
}

}  // namespace qm::UnixSocket
