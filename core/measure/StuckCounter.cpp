#include "core/measure/StuckCounter.h"

namespace qm::WalkSupervisor {

StuckCounter& StuckCounter::shared() {
    // Never destroyed: detached walk threads may still finish while the process exits.
    static StuckCounter* const counter = new StuckCounter();
    return *counter;
}

std::int64_t StuckCounter::count() const {
    std::lock_guard lock(mutex_);
    return n_;
}

void StuckCounter::increment() {
    std::lock_guard lock(mutex_);
    ++n_;
}

void StuckCounter::decrement() {
    std::lock_guard lock(mutex_);
    if (n_ > 0) --n_;
}

}  // namespace qm::WalkSupervisor
