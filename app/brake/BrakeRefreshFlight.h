#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

#include "app/brake/BrakeTimer.h"

namespace qm {

// One fetch attempt raced against its deadline. The first of the fetch and the deadline to
// finish decides; the other is stopped. Callers that join the attempt wait for its completion.
class BrakeRefreshFlight {
public:
    // Whether this call decided the race; the first caller also gets the deadline to cancel.
    bool decide(std::optional<BrakeTimer::Id>& deadline) {
        const std::lock_guard lock(mutex_);
        if (decided_) return false;
        decided_ = true;
        deadline = deadline_;
        stop_.request_stop();
        return true;
    }
    void setDeadline(BrakeTimer::Id id) {
        const std::lock_guard lock(mutex_);
        deadline_ = id;
    }
    std::stop_token stopToken() const { return stop_.get_token(); }
    void stop() { stop_.request_stop(); }

    // The store has taken the attempt's result into account.
    void markCompleted() {
        const std::lock_guard lock(mutex_);
        completed_ = true;
        changed_.notify_all();
    }
    void waitUntilCompleted() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return completed_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::stop_source stop_;
    std::optional<BrakeTimer::Id> deadline_;
    bool decided_ = false;
    bool completed_ = false;
};

}  // namespace qm
