#include "helper/ClientCheck.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "core/base/FileDescriptor.h"
#include "core/system/UserEnvironment.h"
#include "helper/PidfdProcess.h"
#include "helper/ProcessStartTime.h"

namespace qm {

namespace {

// Linux 6.5 and later hand out a pidfd of the peer taken when it connected.
#ifndef SO_PEERPIDFD
constexpr int SO_PEERPIDFD = 77;
#endif

std::uint64_t bootTicksNow() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const auto perSecond = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
    return static_cast<std::uint64_t>(now.tv_sec) * perSecond +
           static_cast<std::uint64_t>(now.tv_nsec) * perSecond / 1'000'000'000u;
}

// The peer's pidfd: the kernel's, or one opened now for a process that started before now
// (a number reused after the peer ended belongs to a process started later than the peer's).
FileDescriptor peerPidfd(int connection, pid_t pid) {
    int fd = -1;
    socklen_t length = sizeof fd;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERPIDFD, &fd, &length) == 0 && fd >= 0) return FileDescriptor(fd);
    if (errno != ENOPROTOOPT) return {};
    const auto before = bootTicksNow();
    FileDescriptor opened(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    const auto started = processStartTime(pid);
    if (!started || *started > before) return {};
    return opened;
}

bool alive(int pidfd) { return ::syscall(SYS_pidfd_send_signal, pidfd, 0, nullptr, 0) == 0; }

bool runs(pid_t pid, const std::string& binary) {
    const auto exe = "/proc/" + std::to_string(pid) + "/exe";
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink(exe.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return false;
    if (std::string(target.data(), static_cast<std::size_t>(length)) != binary) return false;
    // The same name may have been given to another file since the process started.
    struct stat running {};
    struct stat installed {};
    return ::stat(exe.c_str(), &running) == 0 && ::lstat(binary.c_str(), &installed) == 0 &&
           S_ISREG(installed.st_mode) && running.st_dev == installed.st_dev && running.st_ino == installed.st_ino;
}

}  // namespace

ClientCheck::ClientCheck(std::string appBinary) : appBinary_(std::move(appBinary)) {}

std::optional<AuthorizationSubject> ClientCheck::admit(int connection) const {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
    if (!UserEnvironment::isRegularUser(credentials.uid)) return std::nullopt;
    const auto pidfd = peerPidfd(connection, credentials.pid);
    if (!pidfd.isOpen() || pidOfPidfd(pidfd.get()) != credentials.pid) return std::nullopt;
    const auto process = PeerStartTimes::of(pidfd.get());
    const auto kept = process ? startTimes_->kept(*process) : std::nullopt;
    const auto started = kept ? kept : processStartTime(credentials.pid);
    if (!started || !runs(credentials.pid, appBinary_)) return std::nullopt;
    // Still the peer: what was read above described it, not a successor under its number.
    if (!alive(pidfd.get())) return std::nullopt;
    if (process && !kept) startTimes_->keep(*process, *started);
    return AuthorizationSubject{credentials.pid, *started, credentials.uid};
}

}  // namespace qm
