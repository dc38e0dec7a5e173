#include "core/system/ExecutableLinks.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

std::string exeLink(std::int32_t pid) { return "/proc/" + std::to_string(pid) + "/exe"; }

}  // namespace

ExecutableLinks::ExecutableLinks(std::size_t mostKept, KernelThreadTest isKernelThread)
    : mostKept_(mostKept),
      isKernelThread_(isKernelThread && mostKept > 0 && kernelThreadsRunNoProgram() ? std::move(isKernelThread)
                                                                                    : KernelThreadTest{}) {
    if (isKernelThread_) endedKernelThreads_.reset(::epoll_create1(EPOLL_CLOEXEC));
}

std::size_t ExecutableLinks::defaultMostKept() {
    constexpr std::size_t ceiling = 1024;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return ceiling;
    return std::min<std::size_t>(ceiling, static_cast<std::size_t>(limit.rlim_cur / 4));
}

std::optional<std::string> ExecutableLinks::read(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    return readLocked(pid).value;
}

std::vector<std::optional<std::string>> ExecutableLinks::readAll(const std::vector<std::int32_t>& pids) {
    std::lock_guard lock(mutex_);
    // A kernel thread still running now held its pid for the whole time since the caller listed it.
    dropEndedKernelThreads();
    std::vector<std::optional<std::string>> paths;
    paths.reserve(pids.size());
    std::vector<DeniedRead> deniedReads;
    for (const auto pid : pids) {
        if (kernelThreads_.contains(pid)) {
            paths.emplace_back();
        } else if (const auto kept = denied_.find(pid); kept != denied_.end()) {
            paths.push_back(readProcLink(kept->second.link.get(), "").value);
            if (!paths.back()) deniedReads.push_back({paths.size() - 1, kept->second.keptAs});
        } else {
            paths.push_back(readAndLearn(pid));
        }
    }
    rereadEnded(pids, deniedReads, paths);
    return paths;
}

ProcAnswer<std::string> ExecutableLinks::readLocked(std::int32_t pid) {
    if (const auto kept = links_.find(pid); kept != links_.end()) {
        // A link answers while the process it was opened on lives, and that process is then the
        // one with this pid.
        if (auto answer = readProcLink(kept->second.get(), ""); answer.value) return answer;
        links_.erase(kept);
    }
    const std::string link = exeLink(pid);
    auto answer = readProcLink(AT_FDCWD, link.c_str());
    // Only a process with a program is worth a link here: kernel threads are known as such, and
    // a process whose program may not be read is kept with its process descriptor.
    if (!answer.value || mostKept_ == 0) return answer;
    makeRoomForOneMore();
    FileDescriptor opened(::open(link.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (opened.isOpen()) links_.emplace(pid, std::move(opened));
    return answer;
}

std::optional<std::string> ExecutableLinks::readAndLearn(std::int32_t pid) {
    auto answer = readLocked(pid);
    if (answer.value) return std::move(answer.value);
    if (isKernelThread_ && pid > 0 && !notKernelThreads_.contains(pid)) learnKernelThread(pid);
    if (answer.error == EACCES && !kernelThreads_.contains(pid)) keepDenied(pid);
    return std::nullopt;
}

void ExecutableLinks::rereadEnded(const std::vector<std::int32_t>& pids, const std::vector<DeniedRead>& reads,
                                  std::vector<std::optional<std::string>>& paths) {
    if (reads.empty()) return;
    // Looked at after the reads: a process running now was running when its link was read, so
    // the refusal was its own. A link of a process that ended refuses too, whoever holds the pid.
    std::vector<pollfd> looks;
    for (const auto& read : reads) {
        const auto kept = denied_.find(pids[read.index]);
        const bool same = kept != denied_.end() && kept->second.keptAs == read.keptAs;
        looks.push_back({same ? kept->second.process.get() : -1, POLLIN, 0});
    }
    const bool looked = ::poll(looks.data(), looks.size(), 0) >= 0;
    for (std::size_t look = 0; look < reads.size(); ++look) {
        if (looked && looks[look].fd >= 0 && looks[look].revents == 0) continue;
        const auto pid = pids[reads[look].index];
        if (looks[look].fd >= 0) denied_.erase(pid);
        paths[reads[look].index] = readAndLearn(pid);
    }
}

void ExecutableLinks::keepDenied(std::int32_t pid) {
    if (mostKept_ == 0 || pid <= 0) return;
    // The process descriptor first: the process still running after the link was opened held the
    // pid throughout, so the link is its own.
    FileDescriptor process = processDescriptor(pid);
    if (!process.isOpen()) return;
    const std::string path = exeLink(pid);
    FileDescriptor link(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!link.isOpen() || hasEnded(process)) return;
    makeRoomForOneMore();
    denied_.insert_or_assign(pid, DeniedLink{std::move(link), std::move(process), ++deniedKept_});
}

void ExecutableLinks::dropEndedKernelThreads() {
    if (kernelThreads_.empty()) return;
    // The watch holds exactly the kept threads' descriptors, so one wait with room for all of them
    // names every one that ended; the running ones cost the look nothing.
    std::vector<epoll_event> ended(kernelThreads_.size());
    int count = -1;
    do {
        count = ::epoll_wait(endedKernelThreads_.get(), ended.data(), static_cast<int>(ended.size()), 0);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        forgetKernelThreads();
        return;
    }
    for (int index = 0; index < count; ++index) {
        const auto kept =
            kernelThreads_.find(static_cast<std::int32_t>(ended[static_cast<std::size_t>(index)].data.u64));
        // Each descriptor leaves the watch before it is closed; anything else and none is trusted.
        if (kept == kernelThreads_.end() ||
            ::epoll_ctl(endedKernelThreads_.get(), EPOLL_CTL_DEL, kept->second.get(), nullptr) != 0) {
            forgetKernelThreads();
            return;
        }
        kernelThreads_.erase(kept);
    }
}

void ExecutableLinks::forgetKernelThreads() {
    kernelThreads_.clear();
    // Closing the watch ends its registrations, whatever else may still hold the descriptors.
    if (isKernelThread_) endedKernelThreads_.reset(::epoll_create1(EPOLL_CLOEXEC));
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
    if (hasEnded(process) || kernelThreads_.contains(pid)) return;
    makeRoomForOneMore();
    epoll_event watched{};
    watched.events = EPOLLIN;
    watched.data.u64 = static_cast<std::uint64_t>(pid);
    // Watched from before it is kept: a thread that ends from here on is named by the next look.
    if (::epoll_ctl(endedKernelThreads_.get(), EPOLL_CTL_ADD, process.get(), &watched) != 0) return;
    kernelThreads_.emplace(pid, std::move(process));
}

void ExecutableLinks::makeRoomForOneMore() {
    if (links_.size() + kernelThreads_.size() + 2 * denied_.size() < mostKept_) return;
    links_.clear();
    forgetKernelThreads();
    denied_.clear();
}

}  // namespace qm
