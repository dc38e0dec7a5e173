#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace qm {

// A counting semaphore for worker threads that bounds heavy work (the shared I/O budget of
// scans, concurrent providers, hashing). Waiters are admitted strictly first come, first
// served: a release hands its permit straight to the oldest waiter. A waiting thread is not
// woken by cancellation; it waits until a permit is handed to it.
//
// Callers pair every acquire() with exactly one release(), also when their work fails; a
// release without an acquire raises the count above the limit, unchecked.
class AsyncSemaphore {
public:
    // Holds one permit for its scope: taken when made, given back when it goes, also on a throw.
    class Permit {
    public:
        explicit Permit(AsyncSemaphore& semaphore) : semaphore_(semaphore) { semaphore_.acquire(); }
        ~Permit() { semaphore_.release(); }
        Permit(const Permit&) = delete;
        Permit& operator=(const Permit&) = delete;

    private:
        AsyncSemaphore& semaphore_;
    };

    // Starts with `limit` permits; a limit below 1 counts as 1.
    explicit AsyncSemaphore(std::int64_t limit);
    AsyncSemaphore(const AsyncSemaphore&) = delete;
    AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

    // Takes a permit, blocking the calling thread behind earlier waiters until one is free.
    void acquire();
    // Hands the permit to the oldest waiter, or returns it to the pool when nobody waits.
    void release();

    // Free permits; never above 0 while anyone waits.
    std::int64_t available() const;
    // Threads blocked in acquire().
    std::size_t waiting() const;

private:
    struct Waiter {
        bool admitted = false;
        std::condition_variable admission;
    };

    mutable std::mutex mutex_;
    std::int64_t available_;
    std::deque<Waiter*> waiters_;  // oldest first; each lives on its waiting thread's stack
};

}  // namespace qm
