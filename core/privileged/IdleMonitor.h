#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include "core/base/Timestamp.h"

namespace qm {

// Tells the helper daemon when it may end itself: counts the requests in flight and remembers the
// last activity. One per process, shared by every thread; each operation holds the lock for its
// whole duration, the clock reading included.
class IdleMonitor {
public:
    // The monitor's only clock; tests give it a fake one.
    using Clock = std::function<Timestamp()>;

    // `limit`: seconds of quiet after which the process may exit. The last activity is now.
    IdleMonitor(double limit, Clock now);

    // A request began: one more in flight; activity now.
    void begin();
    // A request ended: one fewer in flight (never below 0, even without a matching begin); activity now.
    void end();
    // Activity now (a connection attempt).
    void touch();
    // True when nothing is in flight and at least `limit` seconds passed since the last activity;
    // false while the clock reads earlier than the last activity (it was set back).
    bool mayExit() const;

private:
    mutable std::mutex lock_;
    std::int64_t inFlight_ = 0;
    Timestamp lastActivity_;
    const double limit_;
    const Clock now_;
};

}  // namespace qm
