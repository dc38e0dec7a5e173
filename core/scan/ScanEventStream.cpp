/*
 * A locked first-in, first-out queue between the scan's threads and its consumer, which sleeps
 * until an event or the close arrives.
 */
#include "core/scan/ScanEventStream.h"

namespace qm {

void ScanEventStream::send(ScanEvent event) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        events_.push_back(std::move(event));
    }
    arrived_.notify_one();
}

void ScanEventStream::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    arrived_.notify_all();
}

std::optional<ScanEvent> ScanEventStream::next() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [this] { return closed_ || !events_.empty(); });
    // Empty here means closed: events queued before the close are still handed out first.
    if (events_.empty()) return std::nullopt;
    ScanEvent event = std::move(events_.front());
    events_.pop_front();
    return event;
}

}  // namespace qm
