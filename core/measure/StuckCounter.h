#pragma once

#include <cstdint>
#include <mutex>

namespace qm::WalkSupervisor {

// The number of walks that were given up on and whose threads still run, blocked in some
// file-system call. One counter for the whole process; its lock is only ever taken while a walk
// job's lock is held (never the reverse) or alone.
class StuckCounter {
public:
    static StuckCounter& shared();

    std::int64_t count() const;
    void increment();
    // Never goes below 0.
    void decrement();

private:
    StuckCounter() = default;

    mutable std::mutex mutex_;
    std::int64_t n_ = 0;
};

}  // namespace qm::WalkSupervisor
