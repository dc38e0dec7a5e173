#include "core/system/ExecutableLinks.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "core/system/ProcLink.h"

namespace qm {
namespace {

// From 6.1 on, the kernel refuses to let a kernel thread run a program and never clears its
// kernel-thread flag; before, a helper started as a kernel thread could run one.
bool kernelThreadsRunNoProgram() {
    struct utsname name {};
    int major = 0;
    int minor = 0;
    if (::uname(&name) != 0 || std::sscanf(name.release, "%d.%d", &major, &minor) != 2) return false;
    return major > 6 || (major == 6 && minor >= 1);
}

FileDescriptor processDescriptor(std::int32_t pid) {
    return FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

bool hasEnded(const FileDescriptor& process) {
    pollfd look{process.get(), POLLIN, 0};
    return ::poll(&look, 1, 0) != 0;
}

}  // namespace

ExecutableLinks::ExecutableLinks(std::size_t mostKept, KernelThreadTest isKernelThread)
    : mostKept_(mostKept),
      isKernelThread_(isKernelThread && mostKept > 0 && kernelThreadsRunNoProgram() ? std::move(isKernelThread)
                                                                                    : KernelThreadTest{}) {}

std::size_t ExecutableLinks::defaultMostKept() {
    constexpr std::size_t ceiling = 1024;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return ceiling;
    return std::min<std::size_t>(ceiling, static_cast<std::size_t>(limit.rlim_cur / 4));
}

std::optional<std::string> ExecutableLinks::read(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    return readLocked(pid);
}

std::vector<std::optional<std::string>> ExecutableLinks::readAll(const std::vector<std::int32_t>& pids) {
    std::lock_guard lock(mutex_);
    // A kernel thread still running now held its pid for the whole time since the caller listed it.
    dropEndedKernelThreads();
    std::vector<std::optional<std::string>> paths;
    paths.reserve(pids.size());
    for (const auto pid : pids) {
        if (kernelThreads_.contains(pid)) {
            paths.emplace_back();
            continue;
        }
        paths.push_back(readLocked(pid));
        if (!paths.back() && isKernelThread_ && pid > 0 && !notKernelThreads_.contains(pid)) learnKernelThread(pid);
    }
    return paths;
}

std::optional<std::string> ExecutableLinks::readLocked(std::int32_t pid) {
    if (const auto kept = links_.find(pid); kept != links_.end()) {
        // A link answers while the process it was opened on lives, and that process is then the
        // one with this pid.
        if (auto path = readProcLink(kept->second.get(), "").value) return path;
        links_.erase(kept);
    }
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    auto path = readProcLink(AT_FDCWD, link.c_str()).value;
    // Only a process with a program is worth a link: the others (kernel threads among them) are
    // read by path, or known as kernel threads.
    if (!path || mostKept_ == 0) return path;
    makeRoomForOneMore();
    FileDescriptor opened(::open(link.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (opened.isOpen()) links_.emplace(pid, std::move(opened));
    return path;
}

void ExecutableLinks::dropEndedKernelThreads() {
    if (kernelThreads_.empty()) return;
    std::vector<pollfd> looks;
    std::vector<std::int32_t> pids;
    for (const auto& [pid, process] : kernelThreads_) {
        looks.push_back({process.get(), POLLIN, 0});
        pids.push_back(pid);
    }
    if (::poll(looks.data(), looks.size(), 0) < 0) {
        kernelThreads_.clear();
        return;
    }
    for (std::size_t index = 0; index < looks.size(); ++index) {
        if (looks[index].revents != 0) kernelThreads_.erase(pids[index]);
    }
}

void ExecutableLinks::learnKernelThread(std::int32_t pid) {
    FileDescriptor process = processDescriptor(pid);
    if (!process.isOpen()) return;
    if (!isKernelThread_(pid)) {
        if (notKernelThreads_.size() >= mostKept_) notKernelThreads_.clear();
        notKernelThreads_.insert(pid);
        return;
    }
    // Still running after its status was read: the status was this thread's, not a later holder's.
    if (hasEnded(process)) return;
    makeRoomForOneMore();
    kernelThreads_.emplace(pid, std::move(process));
}

void ExecutableLinks::makeRoomForOneMore() {
    if (links_.size() + kernelThreads_.size() < mostKept_) return;
    links_.clear();
    kernelThreads_.clear();
}

}  // namespace qm
