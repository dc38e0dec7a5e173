#include "helper/ConnectionPool.h"

#include <utility>

namespace qm {

ConnectionPool::ConnectionPool(const HelperLimits& limits, Serve serve) : limits_(limits), serve_(std::move(serve)) {}

ConnectionPool::~ConnectionPool() {
    {
        const std::lock_guard guard(lock_);
        waiting_.clear();
        stopping_ = true;
    }
    ready_.notify_all();
}

std::optional<ConnectionPool::Clock::time_point> ConnectionPool::offer(FileDescriptor connection, uid_t uid) {
    Clock::time_point until;
    {
        const std::lock_guard guard(lock_);
        auto& places = places_[uid];
        if (places >= limits_.maxConnectionsPerUser || waiting_.size() >= limits_.maxWaiting) {
            if (places == 0) places_.erase(uid);
            return std::nullopt;  // closed unanswered
        }
        ++places;
        const auto wait =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits_.waitSeconds));
        until = Clock::now() + wait;
        waiting_.push_back({std::move(connection), uid, until});
        if (waiting_.size() > freeThreads_ && threads_.size() < limits_.maxConnections) {
            threads_.emplace_back([this] { work(); });
        }
    }
    // Outside the lock, so that the thread woken does not wait for it at once.
    ready_.notify_one();
    return until;
}

std::optional<ConnectionPool::Clock::duration> ConnectionPool::closeOverdue() {
    const std::lock_guard guard(lock_);
    const auto now = Clock::now();
    // All wait equally long, so the line is in the order of their deadlines.
    while (!waiting_.empty() && waiting_.front().until <= now) {
        release(waiting_.front().uid);
        waiting_.pop_front();
    }
    if (waiting_.empty()) return std::nullopt;
    return waiting_.front().until - now;
}

bool ConnectionPool::isIdle() const {
    const std::lock_guard guard(lock_);
    return waiting_.empty() && serving_ == 0;
}

void ConnectionPool::release(uid_t uid) {
    if (--places_[uid] == 0) places_.erase(uid);
}

void ConnectionPool::work() {
    std::unique_lock guard(lock_);
    for (;;) {
        ++freeThreads_;
        // A plain condition variable: one that also watched a stop token took a second lock at
        // every wake-up, which the listener's next offer then had to wait for.
        ready_.wait(guard, [this] { return stopping_ || !waiting_.empty(); });
        --freeThreads_;
        if (stopping_) return;
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        if (next.until < Clock::now()) {
            release(next.uid);
            continue;
        }
        ++serving_;
        guard.unlock();
        bool placeHeld = true;
        const FreePlace freePlace = [&] {
            const std::lock_guard freeing(lock_);
            if (std::exchange(placeHeld, false)) release(next.uid);
        };
        serve_(std::move(next.connection), freePlace);
        guard.lock();
        --serving_;
        if (placeHeld) release(next.uid);
    }
}

}  // namespace qm
