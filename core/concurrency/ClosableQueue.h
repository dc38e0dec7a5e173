#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace qm {

// An unbounded queue from any number of producer threads to one consumer, in the order pushed.
// Producers never wait. After close() nothing more is accepted; the consumer drains what is left
// and then gets none. Every operation is thread-safe.
//
// With a gather window, a consumer that had to wait for an item waits that much longer (or until
// close) before it takes it, so the items pushed meanwhile come to it in one hand-over instead of
// one wake-up each; an item already waiting is taken at once.
template <typename T>
class ClosableQueue {
public:
    explicit ClosableQueue(std::chrono::milliseconds gatherWindow = std::chrono::milliseconds::zero())
        : gatherWindow_(gatherWindow) {}
    ClosableQueue(const ClosableQueue&) = delete;
    ClosableQueue& operator=(const ClosableQueue&) = delete;

    // Appends the item; ignored once the queue is closed.
    void push(T item) {
        bool wasEmpty = false;
        {
            const std::lock_guard lock(mutex_);
            if (closed_) return;
            wasEmpty = items_.empty();
            items_.push_back(std::move(item));
        }
        // A consumer gathering after a first item is left alone: it wakes when its window ends.
        if (wasEmpty || gatherWindow_ == std::chrono::milliseconds::zero()) arrived_.notify_one();
    }

    // Ends the queue after the items already in it; idempotent.
    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        arrived_.notify_all();
    }

    // The next item, blocking until one arrives; none once the queue is closed and drained.
    std::optional<T> next() {
        std::unique_lock lock(mutex_);
        if (items_.empty() && !closed_) {
            arrived_.wait(lock, [this] { return closed_ || !items_.empty(); });
            if (gatherWindow_ > std::chrono::milliseconds::zero()) {
                arrived_.wait_for(lock, gatherWindow_, [this] { return closed_; });
            }
        }
        if (items_.empty()) return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

private:
    const std::chrono::milliseconds gatherWindow_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<T> items_;
    bool closed_ = false;
};

}  // namespace qm
