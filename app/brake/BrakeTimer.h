#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace qm {

// Runs actions after a delay on a thread of its own, for the store's deadlines and periodic
// refresh. Tests use a timer whose time they advance.
class BrakeTimer {
public:
    using Action = std::function<void()>;
    using Id = std::uint64_t;

    virtual ~BrakeTimer() = default;
    // Runs `action` once, `delay` from now, unless it is cancelled first.
    virtual Id schedule(std::chrono::milliseconds delay, Action action) = 0;
    // Drops a scheduled action. One already running finishes; an unknown id is ignored.
    virtual void cancel(Id id) = 0;
};

}  // namespace qm
