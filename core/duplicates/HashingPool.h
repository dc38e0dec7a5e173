#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace qm {

// A few threads that hash files beside the thread that hands them the work, so the two files of
// a comparison are read at once. The threads are started when work is first handed over (a pool
// that never gets any costs no thread), are named "Quillmoor.hash" and keep cloud-only files in
// the cloud. Work runs in the order it was handed over; work that no thread has taken up yet
// when its result is wanted is taken back and run by the thread that wants it, so a busy
// machine never makes the caller wait for a thread that has not started. The pool bounds threads
// only: callers still take a permit of their hashing budget for every file they read, and never
// wait for work of the pool while they hold one, so the two bounds cannot block each other.
class HashingPool {
public:
    using Work = std::function<std::string()>;

    // Work handed over; it must not outlive its pool. The work may use whatever its caller keeps
    // until this goes: going, it takes the work back if no thread has started it, else waits for
    // it to end.
    class Pending {
    public:
        Pending(Pending&& other) noexcept;
        Pending& operator=(Pending&&) = delete;
        ~Pending();

        // The work's result, or what it threw; runs it here when no thread has taken it up yet.
        std::string get();

    private:
        friend class HashingPool;
        Pending(HashingPool& pool, std::uint64_t id, std::future<std::string> result);

        HashingPool* pool_;
        std::uint64_t id_;
        std::future<std::string> result_;
    };

    // At most `threads` threads (at least 1).
    explicit HashingPool(std::size_t threads);
    // Lets the threads finish the work they run, then joins them.
    ~HashingPool();
    HashingPool(const HashingPool&) = delete;
    HashingPool& operator=(const HashingPool&) = delete;

    Pending run(Work work);

private:
    struct Job {
        std::uint64_t id;
        std::packaged_task<std::string()> task;
    };

    // The job's task when no thread has taken it up, taken out of the queue; else an empty task.
    std::packaged_task<std::string()> takeBack(std::uint64_t id);
    void serve(std::stop_token stop);

    const std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable_any wakeup_;
    std::deque<Job> queue_;
    std::uint64_t nextId_ = 0;
    std::size_t idle_ = 0;
    std::vector<std::jthread> threads_;  // last, so they are joined before the state they use goes
};

}  // namespace qm
