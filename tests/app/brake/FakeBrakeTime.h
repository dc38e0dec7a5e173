/*
 * Keeps time as an offset from a fixed start and moves it only when a test calls `advance`. The
 * store schedules through `Timer`, which passes every call on to a shared `Timeline`, where
 * actions wait in a map under their ids. One mutex guards that state and is let go while an action
 * runs.
 */
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "app/brake/BrakeTimer.h"
#include "core/base/Timestamp.h"

// Time the brake's tests move by hand: a clock and a timer whose actions run on the test's
// thread while `advance` passes their due times.
namespace qm::braketime {

class Timeline {
public:
    explicit Timeline(Timestamp start = Timestamp(std::chrono::hours(24 * 365 * 56))) : start_(start) {}

    Timestamp now() const {
        const std::lock_guard lock(mutex_);
        return start_ + elapsed_;
    }

    // Runs what falls due in order of time, then sets the clock to the target. The search starts
    // afresh after each action, so one scheduled meanwhile can still run: with `advance` by 100
    // ms, an action at 30 that schedules another after 50 sees it run at 80.
    void advance(std::chrono::milliseconds length) {
        std::unique_lock lock(mutex_);
        const auto target = elapsed_ + length;
        for (;;) {
            auto next = actions_.end();
            for (auto entry = actions_.begin(); entry != actions_.end(); ++entry) {
                // The bound is inclusive. The strict comparison leaves ties to the lower id, so
                // actions due together run in the order they were scheduled.
                if (entry->second.first <= target &&
                    (next == actions_.end() || entry->second.first < next->second.first)) {
                    next = entry;
                }
            }
            if (next == actions_.end()) break;
            // The clock stands at the action's due time while it runs, so `now` and new delays
            // count from there and not from the target.
            elapsed_ = next->second.first;
            auto action = std::move(next->second.second);
            // Removed before it runs, so `pending` no longer lists it and cancelling its own id
            // does nothing.
            actions_.erase(next);
            // The action may call `schedule`, `cancel` or `now`, which take the same mutex and
            // would deadlock if it were still held.
            lock.unlock();
            action();
            lock.lock();
        }
        elapsed_ = target;
    }

    // The delays of the actions still scheduled, from now.
    std::vector<std::chrono::milliseconds> pending() const {
        const std::lock_guard lock(mutex_);
        std::vector<std::chrono::milliseconds> delays;
        // Listed in the order of scheduling, not by due time.
        for (const auto& [id, entry] : actions_) delays.push_back(entry.first - elapsed_);
        return delays;
    }

    BrakeTimer::Id schedule(std::chrono::milliseconds delay, BrakeTimer::Action action) {
        const std::lock_guard lock(mutex_);
        // Even a delay of zero only runs at the next `advance`. Ids start at 1, so 0 is never
        // given out.
        actions_.emplace(++nextId_, std::make_pair(elapsed_ + delay, std::move(action)));
        return nextId_;
    }

    void cancel(BrakeTimer::Id id) {
        const std::lock_guard lock(mutex_);
        actions_.erase(id);
    }

private:
    mutable std::mutex mutex_;
    Timestamp start_;
    std::chrono::milliseconds elapsed_{0};
    BrakeTimer::Id nextId_ = 0;
    std::map<BrakeTimer::Id, std::pair<std::chrono::milliseconds, BrakeTimer::Action>> actions_;
};

// The store's timer, on a timeline the test keeps.
class Timer final : public BrakeTimer {
public:
    explicit Timer(std::shared_ptr<Timeline> timeline) : timeline_(std::move(timeline)) {}
    Id schedule(std::chrono::milliseconds delay, Action action) override {
        return timeline_->schedule(delay, std::move(action));
    }
    void cancel(Id id) override { timeline_->cancel(id); }

private:
    // Shared so that the test can go on moving the timeline while the store owns the timer.
    std::shared_ptr<Timeline> timeline_;
};

}  // namespace qm::braketime
