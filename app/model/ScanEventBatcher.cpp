/*
 * Holds candidate events back until enough are waiting or enough time has passed, while any other
 * event releases them at once.
 */
#include "app/model/ScanEventBatcher.h"

#include <utility>

namespace qm {

ScanEventBatcher::ScanEventBatcher(Clock clock) : clock_(std::move(clock)), lastRelease_(clock_()) {}

std::vector<ScanEvent> ScanEventBatcher::add(ScanEvent event) {
    const bool isCandidate = std::holds_alternative<ScanEvent::Candidate>(event.value);
    waiting_.push_back(std::move(event));
    if (!isCandidate) return std::exchange(waiting_, {});
    const auto now = clock_();
    // A lone candidate arriving 401 ms after `lastRelease_` goes out immediately; at exactly 400
    // ms it still waits.
    if (waiting_.size() < batchSize && now - lastRelease_ <= maxDelay) return {};
    lastRelease_ = now;
    return std::exchange(waiting_, {});
}

}  // namespace qm
