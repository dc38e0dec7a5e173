#pragma once

#include <mutex>
#include <utility>
#include <vector>

namespace qm {

// Events a worker has produced and the GUI thread has not yet taken. The worker posts one
// hand-over when the first event arrives after a take; that hand-over takes everything waiting,
// so a busy GUI thread gets the events that came meanwhile in one batch, in their order.
template <typename Event>
class PendingEvents {
public:
    // True when the event is the first since the last take, so a hand-over must be posted.
    bool add(Event event) {
        const std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        return events_.size() == 1;
    }
    std::vector<Event> take() {
        const std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }

private:
    std::mutex mutex_;
    std::vector<Event> events_;
};

}  // namespace qm
