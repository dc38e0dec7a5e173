/*
 * Queues events under one mutex, so a consumer blocked in next wakes on a push or on the close.
 */
#include "core/execution/ExecutionEventStream.h"

namespace qm {

void ExecutionEventStream::push(ExecutionEvent event) {
    {
        const std::lock_guard guard(mutex_);
        if (closed_) return;
        events_.push_back(std::move(event));
    }
    ready_.notify_one();
}

void ExecutionEventStream::close() {
    {
        const std::lock_guard guard(mutex_);
        closed_ = true;
    }
    ready_.notify_all();
}

std::optional<ExecutionEvent> ExecutionEventStream::next() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return closed_ || !events_.empty(); });
    // Empty here means closed and drained: events queued before the close are still handed out
    // first.
    if (events_.empty()) return std::nullopt;
    auto event = std::move(events_.front());
    events_.pop_front();
    return event;
}

}  // namespace qm
