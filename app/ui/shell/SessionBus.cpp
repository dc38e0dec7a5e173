/*
 * Chooses a session bus address from two environment variables and writes it back to the process
 * environment, where D-Bus libraries and child processes find it.
 */
#include "app/ui/shell/SessionBus.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

namespace qm {

namespace {

// A socket node no bus ever listens on: connecting fails at once, and nothing is started.
constexpr const char* unreachableAddress = "unix:path=/dev/null";

bool holdsBusSocket(const std::string& folder) {
    struct stat status {};
    // The link itself is examined, so a symbolic link named "bus" does not count as a socket.
    if (::fstatat(AT_FDCWD, (folder + "/bus").c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISSOCK(status.st_mode);
}

}  // namespace

std::optional<std::string> SessionBus::addressToSet(const char* current, const char* runtimeFolder) {
    // An empty value is treated like an unset one.
    if (current != nullptr && *current != '\0') return std::nullopt;
    // Only an absolute folder is accepted: "/run/user/1000" with a socket gives
    // "unix:path=/run/user/1000/bus".
    if (runtimeFolder != nullptr && *runtimeFolder == '/' && holdsBusSocket(runtimeFolder)) {
        return "unix:path=" + std::string(runtimeFolder) + "/bus";
    }
    return unreachableAddress;
}

void SessionBus::neverAutolaunch() {
    const auto address = addressToSet(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"));
    if (address) ::setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
}

}  // namespace qm
