#pragma once

#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "app/brake/BrakeTimer.h"
#include "core/base/FileDescriptor.h"

namespace qm {

// The production timer: delays run on CLOCK_BOOTTIME, so time the computer spends asleep counts,
// and actions run one after another on the timer's own thread. Destroying it drops what is
// scheduled and waits for a running action.
class BoottimeTimer final : public BrakeTimer {
public:
    BoottimeTimer();
    ~BoottimeTimer() override;
    BoottimeTimer(const BoottimeTimer&) = delete;
    BoottimeTimer& operator=(const BoottimeTimer&) = delete;

    Id schedule(std::chrono::milliseconds delay, Action action) override;
    void cancel(Id id) override;

private:
    void run();
    void wake() const;

    FileDescriptor timer_;
    FileDescriptor wakeup_;
    std::mutex mutex_;
    bool stopping_ = false;
    Id nextId_ = 1;
    std::multimap<std::chrono::nanoseconds, Id> due_;  // boot time at which each action runs
    std::map<Id, std::pair<std::chrono::nanoseconds, Action>> actions_;
    // Last, so it is joined first, while everything it reads still lives.
    std::jthread thread_;
};

}  // namespace qm
