#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace qm {

// Hands one answer to a waiting caller exactly once: whichever of the walk thread and the
// watchdog comes first decides it, later answers are dropped. Shared by both and the caller.
template <class T>
class ResumeGate {
public:
    // Delivers the value unless an answer was delivered already; true when it was taken.
    bool resume(T value) { return settle(std::move(value), nullptr); }
    // Delivers the error unless an answer was delivered already; true when it was taken.
    bool fail(std::exception_ptr error) { return settle(std::nullopt, std::move(error)); }

    // Waits until an answer is delivered or the time has passed; true when one was delivered.
    bool waitFor(std::chrono::steady_clock::duration time) const {
        std::unique_lock lock(mutex_);
        return answered_.wait_for(lock, time, [this] { return done_; });
    }

    // The delivered value, or the delivered error thrown. Call once, after waitFor said true.
    // The error moves out with the answer, so its last reference lives on the caller's thread
    // only; a copy left in the gate would be released on whichever thread drops the gate last.
    T take() {
        std::lock_guard lock(mutex_);
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
        return std::move(*value_);
    }

private:
    bool settle(std::optional<T> value, std::exception_ptr error) {
        {
            std::lock_guard lock(mutex_);
            if (done_) return false;
            done_ = true;
            value_ = std::move(value);
            error_ = std::move(error);
        }
        answered_.notify_all();
        return true;
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable answered_;
    bool done_ = false;
    std::optional<T> value_;
    std::exception_ptr error_;
};

}  // namespace qm
