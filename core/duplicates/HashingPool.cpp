/*
 * Runs hashing work on a few threads that are started on demand, and lets the caller take back
 * work no thread has begun. Each job waits in a queue under an id; whoever removes it under the
 * mutex, a pool thread or its Pending, alone decides its fate, so it runs at most once. The result
 * or exception travels through the job's future.
 */
#include "core/duplicates/HashingPool.h"

#include <pthread.h>

#include <algorithm>

#include "core/system/IOPolicy.h"

namespace qm {

HashingPool::Pending::Pending(HashingPool& pool, std::uint64_t id, std::future<std::string> result)
    : pool_(&pool), id_(id), result_(std::move(result)) {}

HashingPool::Pending::Pending(Pending&& other) noexcept
    : pool_(other.pool_), id_(other.id_), result_(std::move(other.result_)) {}

HashingPool::Pending::~Pending() {
    // The future is no longer valid after get() or a move, and then nothing is left to settle.
    if (!result_.valid()) return;
    // Work taken back is dropped unrun; work under way still uses what its caller keeps.
    if (!pool_->takeBack(id_).valid()) result_.wait();
}

std::string HashingPool::Pending::get() {
    // Work still queued is run right here on the calling thread, so the result is ready below
    // without waiting for a pool thread.
    if (auto task = pool_->takeBack(id_); task.valid()) task();
    return result_.get();
}

HashingPool::HashingPool(std::size_t threads) : limit_(std::max<std::size_t>(1, threads)) {}

HashingPool::~HashingPool() {
    // All threads are asked to stop before the first is joined, so they end side by side.
    for (auto& thread : threads_) thread.request_stop();
}

HashingPool::Pending HashingPool::run(Work work) {
    std::packaged_task<std::string()> task(std::move(work));
    auto result = task.get_future();
    const std::lock_guard lock(mutex_);
    const std::uint64_t id = nextId_++;
    queue_.push_back(Job{id, std::move(task)});
    // A thread is added only when none is idle and the limit allows it. The job is already queued,
    // so the new thread finds it on its first check.
    if (idle_ == 0 && threads_.size() < limit_) {
        threads_.emplace_back([this](std::stop_token stop) { serve(std::move(stop)); });
    } else {
        wakeup_.notify_one();
    }
    return Pending(*this, id, std::move(result));
}

std::packaged_task<std::string()> HashingPool::takeBack(std::uint64_t id) {
    const std::lock_guard lock(mutex_);
    const auto job = std::ranges::find(queue_, id, &Job::id);
    if (job == queue_.end()) return {};
    auto task = std::move(job->task);
    queue_.erase(job);
    return task;
}

void HashingPool::serve(std::stop_token stop) {
    ::pthread_setname_np(::pthread_self(), "Quillmoor.hash");
    IOPolicy::preventMaterializationForThread();
    std::unique_lock lock(mutex_);
    while (true) {
        // Counted under the mutex and only around the wait, so run() does not take a busy thread
        // for an idle one.
        ++idle_;
        // Nothing is left queued when the pool goes: each Pending took its work back or waited.
        const bool hasWork = wakeup_.wait(lock, stop, [&] { return !queue_.empty(); });
        --idle_;
        if (!hasWork) return;
        auto task = std::move(queue_.front().task);
        queue_.pop_front();
        lock.unlock();
        // Run without the lock, so other jobs can be queued or taken back meanwhile. An exception
        // from the work is kept in the future and does not end this thread.
        task();
        lock.lock();
    }
}

}  // namespace qm
