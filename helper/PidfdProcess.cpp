#include "helper/PidfdProcess.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/FileDescriptor.h"

namespace qm {

namespace {

// The first fields of the kernel's answer to PIDFD_GET_INFO (Linux 6.13 and later), which it
// fills whatever is asked.
struct PidfdInfo {
    std::uint64_t mask = 0;
    std::uint64_t cgroupId = 0;
    std::uint32_t pid = 0;
    std::uint32_t tgid = 0;
    std::uint32_t ppid = 0;
    std::array<std::uint32_t, 8> credentials{};
    std::int32_t exitCode = 0;
};
static_assert(sizeof(PidfdInfo) == 64);
constexpr unsigned long kPidfdGetInfo = _IOWR(0xFF, 11, PidfdInfo);

// The "Pid:" line of the descriptor's information, for kernels without the call.
pid_t pidFromFdinfo(int pidfd) {
    const FileDescriptor info(::open(("/proc/self/fdinfo/" + std::to_string(pidfd)).c_str(), O_RDONLY | O_CLOEXEC));
    std::array<char, 1024> text{};
    std::size_t filled = 0;
    while (info.isOpen() && filled < text.size() - 1) {
        const ssize_t count = ::read(info.get(), text.data() + filled, text.size() - 1 - filled);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        filled += static_cast<std::size_t>(count);
    }
    const std::string_view lines(text.data(), filled);
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = std::min(lines.find('\n', start), lines.size());
        const auto line = lines.substr(start, end - start);
        if (line.starts_with("Pid:")) {
            auto number = line.substr(4);
            while (!number.empty() && (number.front() == ' ' || number.front() == '\t')) number.remove_prefix(1);
            pid_t pid = -1;
            const auto parsed = std::from_chars(number.data(), number.data() + number.size(), pid);
            return parsed.ec == std::errc() ? pid : -1;
        }
        start = end + 1;
    }
    return -1;
}

}  // namespace

pid_t pidOfPidfd(int pidfd) {
    PidfdInfo info{};
    if (::ioctl(pidfd, kPidfdGetInfo, &info) == 0) return static_cast<pid_t>(info.pid);
    // The kernel answers that the process is gone; only an older one does not know the call.
    if (errno == ESRCH) return -1;
    return pidFromFdinfo(pidfd);
}

}  // namespace qm
