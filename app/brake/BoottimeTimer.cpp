/*
 * Holds actions ordered by the boot time at which they are due and runs them on one thread.
 * Between actions that thread sleeps in poll, on a timerfd armed for the earliest entry and on an
 * eventfd that schedule and the destructor write to. The mutex guards the queue, the ids and the
 * stop flag; actions run after it is released, so they may call schedule or cancel themselves.
 */
#include "app/brake/BoottimeTimer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <time.h>

#include <stdexcept>
#include <vector>

namespace qm {

namespace {

std::chrono::nanoseconds bootTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

BoottimeTimer::BoottimeTimer()
    : timer_(timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC | TFD_NONBLOCK)),
      wakeup_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!timer_.isOpen() || !wakeup_.isOpen()) throw std::runtime_error("The brake's timer could not be made.");
    thread_ = std::jthread([this] { run(); });
}

BoottimeTimer::~BoottimeTimer() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
}

BrakeTimer::Id BoottimeTimer::schedule(std::chrono::milliseconds delay, Action action) {
    Id id = 0;
    {
        const std::lock_guard lock(mutex_);
        id = nextId_++;
        const auto due = bootTimeNow() + delay;
        due_.emplace(due, id);
        actions_.emplace(id, std::make_pair(due, std::move(action)));
    }
    wake();
    return id;
}

// Needs no wake: a thread woken for an entry that is gone finds nothing due and arms the timer
// again. An action that run has already taken out is no longer found here and still runs.
void BoottimeTimer::cancel(Id id) {
    const std::lock_guard lock(mutex_);
    const auto found = actions_.find(id);
    if (found == actions_.end()) return;
    // Several ids can share one due time, so the range is searched for this id.
    const auto [first, last] = due_.equal_range(found->second.first);
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second == id) {
            due_.erase(entry);
            break;
        }
    }
    actions_.erase(found);
}

void BoottimeTimer::wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeup_.get(), &one, sizeof one);
}

void BoottimeTimer::run() {
    for (;;) {
        std::vector<Action> ready;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) return;
            const auto now = bootTimeNow();
            while (!due_.empty() && due_.begin()->first <= now) {
                const Id id = due_.begin()->second;
                due_.erase(due_.begin());
                ready.push_back(std::move(actions_.at(id).second));
                actions_.erase(id);
            }
            itimerspec setting{};
            if (!due_.empty()) {
                const auto at = due_.begin()->first;
                // The timer takes whole seconds and the rest: 12.345 s becomes 12 and 345,000,000
                // ns.
                setting.it_value.tv_sec = static_cast<time_t>(std::chrono::floor<std::chrono::seconds>(at).count());
                setting.it_value.tv_nsec = static_cast<long>((at % std::chrono::seconds(1)).count());
            }
            // With nothing scheduled the setting stays zero, which disarms the timer. An absolute
            // time already past fires at once, so an entry falling due since `now` is not missed.
            timerfd_settime(timer_.get(), TFD_TIMER_ABSTIME, &setting, nullptr);
        }
        for (auto& action : ready) action();
        // Time passed while the actions ran, so the queue is checked again before sleeping.
        if (!ready.empty()) continue;
        pollfd watched[2] = {{timer_.get(), POLLIN, 0}, {wakeup_.get(), POLLIN, 0}};
        ::poll(watched, 2, -1);
        std::uint64_t count = 0;
        // Both counters must be drained, or poll would keep returning at once. Neither read blocks
        // when its descriptor did not fire.
        [[maybe_unused]] const auto timerRead = ::read(timer_.get(), &count, sizeof count);
        [[maybe_unused]] const auto wakeRead = ::read(wakeup_.get(), &count, sizeof count);
    }
}

}  // namespace qm
