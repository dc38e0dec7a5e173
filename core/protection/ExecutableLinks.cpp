#include "core/protection/ExecutableLinks.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>

#include "core/protection/ProcLink.h"

namespace qm {

ExecutableLinks::ExecutableLinks(std::size_t mostKept) : mostKept_(mostKept) {}

std::size_t ExecutableLinks::defaultMostKept() {
    constexpr std::size_t ceiling = 1024;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return ceiling;
    return std::min<std::size_t>(ceiling, static_cast<std::size_t>(limit.rlim_cur / 4));
}

std::optional<std::string> ExecutableLinks::read(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    if (const auto kept = links_.find(pid); kept != links_.end()) {
        // A link answers while the process it was opened on lives, and that process is then the
        // one with this pid.
        if (auto path = readProcLink(kept->second.get(), "").value) return path;
        links_.erase(kept);
    }
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    auto path = readProcLink(AT_FDCWD, link.c_str()).value;
    // Only a process with a program is worth a link: the others (kernel threads among them) are
    // read by path each time, as cheaply as before.
    if (!path || mostKept_ == 0) return path;
    if (links_.size() >= mostKept_) links_.clear();
    FileDescriptor opened(::open(link.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (opened.isOpen()) links_.emplace(pid, std::move(opened));
    return path;
}

}  // namespace qm
