#include "helper/PeerStartTimes.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>

namespace qm {

namespace {

// The file system of the pidfds whose inodes each stand for one process for the life of the system.
constexpr decltype(statfs::f_type) kPidfsMagic = 0x50494446;

}  // namespace

std::optional<PeerStartTimes::Process> PeerStartTimes::of(int pidfd) {
    struct statfs system {};
    struct stat status {};
    if (::fstatfs(pidfd, &system) != 0 || system.f_type != kPidfsMagic || ::fstat(pidfd, &status) != 0) {
        return std::nullopt;
    }
    return Process{status.st_dev, status.st_ino};
}

std::optional<std::uint64_t> PeerStartTimes::kept(const Process& process) const {
    const std::lock_guard guard(lock_);
    const auto found = std::ranges::find_if(
        entries_, [&](const std::optional<Entry>& entry) { return entry && entry->process == process; });
    if (found == entries_.end()) return std::nullopt;
    return (*found)->startTime;
}

void PeerStartTimes::keep(const Process& process, std::uint64_t startTime) {
    const std::lock_guard guard(lock_);
    entries_[next_] = Entry{process, startTime};
    next_ = (next_ + 1) % entries_.size();
}

}  // namespace qm
