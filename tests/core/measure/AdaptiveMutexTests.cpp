#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "core/measure/AdaptiveMutex.h"

namespace qm {
namespace {

// Threads counting under the lock lose no step, and a thread finds it taken while another holds it.
TEST(AdaptiveMutex, LetsOneThreadInAtATime) {
    AdaptiveMutex mutex;
    long counted = 0;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&] {
            for (int step = 0; step < 20000; ++step) {
                std::lock_guard lock(mutex);
                ++counted;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counted, 80000);

    std::lock_guard held(mutex);
    EXPECT_FALSE(std::async(std::launch::async, [&] { return mutex.try_lock(); }).get());
}

// Two threads hand a turn back and forth through one condition, many times, so a notification
// lost between a test and a wait would hang it; a timed wait with nobody to notify ends on its
// own, with the lock held again.
TEST(AdaptiveMutex, ConditionWakesTheWaiterAndTimedWaitsEnd) {
    AdaptiveMutex mutex;
    AdaptiveMutex::Condition turned;
    int turn = 0;
    constexpr int turns = 2000;
    std::thread other([&] {
        std::unique_lock lock(mutex);
        for (int mine = 1; mine < turns; mine += 2) {
            turned.wait(lock, [&] { return turn == mine; });
            ++turn;
            turned.notify_all();
        }
    });
    {
        std::unique_lock lock(mutex);
        for (int mine = 0; mine < turns; mine += 2) {
            turned.wait(lock, [&] { return turn == mine; });
            ++turn;
            turned.notify_one();
        }
    }
    other.join();
    EXPECT_EQ(turn, turns);

    std::unique_lock lock(mutex);
    turned.waitFor(lock, std::chrono::milliseconds(1));
    EXPECT_FALSE(std::async(std::launch::async, [&] { return mutex.try_lock(); }).get());
}

}  // namespace
}  // namespace qm
