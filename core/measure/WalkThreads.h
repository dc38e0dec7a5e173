#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qm::WalkSupervisor {

// The walk threads of the process. A thread that finished its walk waits a while for the next
// one instead of ending, so a run of many short walks (one per plan item) does not pay for a new
// thread, and its first scheduling, per walk. A thread carries one walk at a time; a walk given
// up on keeps its thread until its blocking call returns, and only then may that thread serve
// again. Threads are prepared for walk work (prepareWalkThread) once, when they start, and serve
// only walks that ask for the same disk I/O level and whose callers see the same mounts.
class WalkThreads {
public:
    using Work = std::function<void()>;

    // At most this many threads wait for work, each for at most `idleTime`.
    static constexpr std::size_t idleKept = 4;
    static constexpr std::chrono::seconds idleTime{10};

    static WalkThreads& shared();

    // Runs `work` on a waiting walk thread prepared for `lowIO`, or on a new one. `work` is
    // destroyed on that thread once it has returned. Throws std::system_error when no thread can
    // be started.
    void start(Work work, bool lowIO);

private:
    // What a thread shares with the walks it serves: their disk I/O level and the mount namespace
    // of the thread that started them (0: unknown, shared with no other walk), so that a walk sees
    // the file system as its caller does.
    struct Fit {
        bool lowIO = false;
        std::uint64_t mountNamespace = 0;

        bool operator==(const Fit&) const = default;
    };
    // One thread's hand-over slot; guarded by the shared mutex.
    struct Waiting {
        Fit fit;
        Work work;
        std::condition_variable handed;
    };

    WalkThreads() = default;
    void serve(Work work, Fit fit);
    // Waits for the next work as one of the waiting threads; empty when none came in time or
    // enough threads wait already.
    Work nextWork(const Fit& fit);

    std::mutex mutex_;
    std::vector<std::shared_ptr<Waiting>> waiting_;
};

}  // namespace qm::WalkSupervisor
