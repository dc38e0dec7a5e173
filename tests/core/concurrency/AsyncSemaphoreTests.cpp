/*
 * Exercises AsyncSemaphore with real threads: how it treats low limits, the order in which it
 * admits waiters, how a permit passes on, and the cap on concurrent holders. The ordering tests
 * hold the only permit on the main thread, queue the other threads one at a time with
 * waitForWaiters, then release step by step and read the AdmissionLog. Threads refer to objects
 * local to their test, so they are joined before it ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/concurrency/AsyncSemaphore.h"

namespace qm {
namespace {

// Waits until `count` threads are blocked in acquire(), so arrival order is known.
void waitForWaiters(const AsyncSemaphore& semaphore, std::size_t count) {
    // The deadline turns a waiter that never arrives into a failure after ten seconds instead of
    // an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (semaphore.waiting() < count) {
        // A failed ASSERT_LT returns from this helper only, not from the calling test, and it
        // needs a function that returns void.
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "waiters never arrived";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Records names in the order threads add them. The mutex covers both methods, and order() returns
// a copy, so the main thread can poll while others still add.
class AdmissionLog {
public:
    void add(const std::string& name) {
        const std::lock_guard lock(mutex_);
        order_.push_back(name);
    }
    std::vector<std::string> order() const {
        const std::lock_guard lock(mutex_);
        return order_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> order_;
};

TEST(AsyncSemaphore, LimitsBelowOneCountAsOne) {
    // For a limit of -5 the count starts at 1, drops to 0 with the first acquire, stays 0 as the
    // permit passes to the second thread, and is 1 again after the last release.
    for (const std::int64_t limit : {0, -5, 1}) {
        AsyncSemaphore semaphore(limit);
        EXPECT_EQ(semaphore.available(), 1) << limit;
        semaphore.acquire();
        std::thread second([&] { semaphore.acquire(); });
        waitForWaiters(semaphore, 1);
        EXPECT_EQ(semaphore.available(), 0);
        semaphore.release();
        second.join();
        semaphore.release();
        EXPECT_EQ(semaphore.available(), 1);
    }
}

TEST(AsyncSemaphore, AdmitsWaitersFirstComeFirstServed) {
    AsyncSemaphore semaphore(1);
    AdmissionLog log;
    semaphore.acquire();
    std::vector<std::thread> threads;
    for (const std::string name : {"A", "B", "C"}) {
        threads.emplace_back([&semaphore, &log, name] {
            semaphore.acquire();
            log.add(name);
        });
        // The main thread still holds the permit, so nobody leaves the queue and the expected
        // count is 1, 2, then 3. Waiting here before starting the next thread fixes the arrival
        // order as A, B, C.
        waitForWaiters(semaphore, threads.size());
    }
    for (std::size_t admitted = 1; admitted <= 3; ++admitted) {
        // Admitted threads log their name and keep the permit, so one release lets in exactly one
        // more.
        semaphore.release();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (log.order().size() < admitted && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(log.order().size(), admitted);
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(log.order(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(AsyncSemaphore, ReleaseHandsThePermitToTheOldestWaiterOnly) {
    AsyncSemaphore semaphore(1);
    AdmissionLog log;
    semaphore.acquire();
    std::thread first([&] {
        semaphore.acquire();
        log.add("first");
    });
    waitForWaiters(semaphore, 1);
    std::thread second([&] {
        semaphore.acquire();
        log.add("second");
    });
    waitForWaiters(semaphore, 2);

    semaphore.release();
    first.join();
    EXPECT_EQ(log.order(), std::vector<std::string>{"first"});
    // The permit went straight to the first thread, which never gives it back, so nothing becomes
    // available and the second thread is still queued.
    EXPECT_EQ(semaphore.available(), 0);
    EXPECT_EQ(semaphore.waiting(), 1u);

    semaphore.release();
    second.join();
    // Returns the permit that the second thread took and kept.
    semaphore.release();
    EXPECT_EQ(semaphore.available(), 1);
}

TEST(AsyncSemaphore, NeverAdmitsMoreThanItsPermits) {
    AsyncSemaphore semaphore(2);
    std::mutex mutex;
    int inside = 0;
    int most = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&] {
            for (int round = 0; round < 200; ++round) {
                semaphore.acquire();
                {
                    const std::lock_guard lock(mutex);
                    // Keeps the highest number of threads seen inside at once; the mutex makes the
                    // increment and the comparison one step.
                    most = std::max(most, ++inside);
                }
                std::this_thread::yield();
                {
                    // The count must drop before the release. In the other order a newly admitted
                    // thread could count itself while this one is still included, and the maximum
                    // could reach 3 with only two permits.
                    const std::lock_guard lock(mutex);
                    --inside;
                }
                semaphore.release();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // An upper bound, because scheduling does not guarantee that two threads ever overlap.
    EXPECT_LE(most, 2);
    EXPECT_EQ(semaphore.available(), 2);
}

}  // namespace
}  // namespace qm
