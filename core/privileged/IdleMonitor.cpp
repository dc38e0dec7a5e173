/*
 * Keeps a count of running requests and the time of the last activity under one lock, and derives
 * from both whether the process may end.
 */
#include "core/privileged/IdleMonitor.h"

#include <algorithm>
#include <chrono>

namespace qm {

// lastActivity_ is declared before now_, so the clock is read here before the parameter is moved
// away.
IdleMonitor::IdleMonitor(double limit, Clock now) : lastActivity_(now()), limit_(limit), now_(std::move(now)) {}

void IdleMonitor::begin() {
    const std::scoped_lock guard(lock_);
    ++inFlight_;
    lastActivity_ = now_();
}

void IdleMonitor::end() {
    const std::scoped_lock guard(lock_);
    inFlight_ = std::max<std::int64_t>(0, inFlight_ - 1);
    lastActivity_ = now_();
}

void IdleMonitor::touch() {
    const std::scoped_lock guard(lock_);
    lastActivity_ = now_();
}

bool IdleMonitor::mayExit() const {
    const std::scoped_lock guard(lock_);
    if (inFlight_ > 0) return false;
    const std::chrono::duration<double> quiet = now_() - lastActivity_;
    // A NaN limit or a clock set back never lets the process go.
    return quiet.count() >= 0 && quiet.count() >= limit_;
}

}  // namespace qm
