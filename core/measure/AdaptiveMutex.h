#pragma once

#include <pthread.h>

#include <chrono>
#include <mutex>

namespace qm {

// A mutex that spins a little while it is held before the thread asking for it sleeps, with the
// condition variable to wait on under it. A walk's reading threads take their shared lock a few
// times for every folder, for a few steps each: with a plain mutex a thread meeting it held went
// to sleep at once, and the switch away and back cost both threads more than the wait itself.
class AdaptiveMutex {
public:
    class Condition;

    AdaptiveMutex() = default;
    ~AdaptiveMutex() { ::pthread_mutex_destroy(&mutex_); }
    AdaptiveMutex(const AdaptiveMutex&) = delete;
    AdaptiveMutex& operator=(const AdaptiveMutex&) = delete;

    void lock() { ::pthread_mutex_lock(&mutex_); }
    bool try_lock() { return ::pthread_mutex_trylock(&mutex_) == 0; }
    void unlock() { ::pthread_mutex_unlock(&mutex_); }

private:
    pthread_mutex_t mutex_ = PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP;
};

// Waits with an AdaptiveMutex held by the lock given, which it lets go while it waits, as
// std::condition_variable does with std::mutex. A wait may end without a notification.
class AdaptiveMutex::Condition {
public:
    Condition() = default;
    ~Condition() { ::pthread_cond_destroy(&condition_); }
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    void notify_one() { ::pthread_cond_signal(&condition_); }
    void notify_all() { ::pthread_cond_broadcast(&condition_); }

    void wait(std::unique_lock<AdaptiveMutex>& lock) { ::pthread_cond_wait(&condition_, &lock.mutex()->mutex_); }
    template <typename Ready>
    void wait(std::unique_lock<AdaptiveMutex>& lock, Ready ready) {
        while (!ready()) wait(lock);
    }
    // Waits until notified or until `timeout` has passed on the monotonic clock.
    void waitFor(std::unique_lock<AdaptiveMutex>& lock, std::chrono::nanoseconds timeout);

private:
    pthread_cond_t condition_ = PTHREAD_COND_INITIALIZER;
};

}  // namespace qm
