/*
 * Counts permits under one mutex and passes a released permit directly to the longest-waiting
 * thread; available_ stays unchanged then, so a newcomer cannot take it first.
 */
#include "core/concurrency/AsyncSemaphore.h"

#include <algorithm>

namespace qm {

AsyncSemaphore::AsyncSemaphore(std::int64_t limit) : available_(std::max<std::int64_t>(limit, 1)) {}

void AsyncSemaphore::acquire() {
    std::unique_lock lock(mutex_);
    if (available_ > 0) {
        --available_;
        return;
    }
    Waiter waiter;
    waiters_.push_back(&waiter);
    waiter.admission.wait(lock, [&] { return waiter.admitted; });
}

void AsyncSemaphore::release() {
    const std::lock_guard lock(mutex_);
    if (waiters_.empty()) {
        ++available_;
        return;
    }
    Waiter* oldest = waiters_.front();
    waiters_.pop_front();
    oldest->admitted = true;
    // Notified with the lock held: the waiter lives on the other thread's stack and may be gone
    // once that thread can return.
    oldest->admission.notify_one();
}

std::int64_t AsyncSemaphore::available() const {
    const std::lock_guard lock(mutex_);
    return available_;
}

std::size_t AsyncSemaphore::waiting() const {
    const std::lock_guard lock(mutex_);
    return waiters_.size();
}

}  // namespace qm
