#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "core/model/ScanEvent.h"

namespace qm {

// Groups a scan's events into the batches the review table is redrawn for: candidates are held
// back until 25 are waiting or more than 0.4 s have passed since the last batch was let go; any
// other event lets go the waiting candidates together with itself. There is no timer: the clock
// is read only when a candidate arrives. Used by one thread.
class ScanEventBatcher {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::size_t batchSize = 25;
    static constexpr std::chrono::milliseconds maxDelay{400};

    // The last batch counts as let go now.
    explicit ScanEventBatcher(Clock clock);

    // The events to hand over now, in the order they came; empty while candidates wait.
    std::vector<ScanEvent> add(ScanEvent event);

private:
    Clock clock_;
    std::chrono::steady_clock::time_point lastRelease_;
    std::vector<ScanEvent> waiting_;
};

}  // namespace qm
