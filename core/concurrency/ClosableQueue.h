#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace qm {

// An unbounded queue from any number of producer threads to one consumer, in the order pushed.
// Producers never wait. After close() nothing more is accepted; the consumer drains what is left
// and then gets none. Every operation is thread-safe.
template <typename T>
class ClosableQueue {
public:
    ClosableQueue() = default;
    ClosableQueue(const ClosableQueue&) = delete;
    ClosableQueue& operator=(const ClosableQueue&) = delete;

    // Appends the item; ignored once the queue is closed.
    void push(T item) {
        {
            const std::lock_guard lock(mutex_);
            if (closed_) return;
            items_.push_back(std::move(item));
        }
        arrived_.notify_one();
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
        arrived_.wait(lock, [this] { return closed_ || !items_.empty(); });
        if (items_.empty()) return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<T> items_;
    bool closed_ = false;
};

}  // namespace qm
