#include "core/measure/WalkThreads.h"

#include <sys/stat.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "core/measure/WalkSupervisor.h"

namespace qm::WalkSupervisor {
namespace {

// The mount namespace of the calling thread, 0 when it cannot be told.
std::uint64_t mountNamespace() {
    struct stat status {};
    return ::stat("/proc/thread-self/ns/mnt", &status) == 0 ? status.st_ino : 0;
}

}  // namespace

WalkThreads& WalkThreads::shared() {
    // Never destroyed: waiting and detached walk threads may still use it while the process exits.
    static WalkThreads* const threads = new WalkThreads();
    return *threads;
}

void WalkThreads::start(Work work, bool lowIO) {
    const Fit fit{lowIO, mountNamespace()};
    if (fit.mountNamespace != 0) {
        std::lock_guard lock(mutex_);
        const auto match =
            std::find_if(waiting_.rbegin(), waiting_.rend(), [&](const auto& waiting) { return waiting->fit == fit; });
        if (match != waiting_.rend()) {
            const auto waiting = *match;
            waiting_.erase(std::next(match).base());
            waiting->work = std::move(work);
            waiting->handed.notify_one();
            return;
        }
    }
    std::thread([this, work = std::move(work), fit]() mutable { serve(std::move(work), fit); }).detach();
}

void WalkThreads::serve(Work work, Fit fit) {
    prepareWalkThread(fit.lowIO);
    while (work) {
        work();
        work = nullptr;  // what the walk held goes before the thread waits
        if (fit.mountNamespace != 0) work = nextWork(fit);
    }
}

WalkThreads::Work WalkThreads::nextWork(const Fit& fit) {
    std::unique_lock lock(mutex_);
    if (waiting_.size() >= idleKept) return nullptr;
    auto slot = std::make_shared<Waiting>();
    slot->fit = fit;
    waiting_.push_back(slot);
    slot->handed.wait_for(lock, idleTime, [&] { return static_cast<bool>(slot->work); });
    if (!slot->work) std::erase(waiting_, slot);
    return std::move(slot->work);
}

}  // namespace qm::WalkSupervisor
