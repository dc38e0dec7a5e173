/*
 * Tests ClosableQueue from the consumer's side: next() yields items in push order, blocks while
 * the queue is open and empty, and returns nullopt once it is closed and drained. Blocking calls
 * run through std::async, so a future that times out shows a waiting consumer and a ready one
 * shows it was woken.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/concurrency/ClosableQueue.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

TEST(ClosableQueue, DrainsInOrderAfterCloseAndRefusesLaterItems) {
    // A move-only item type, so the queue has to work without copying its items.
    ClosableQueue<std::unique_ptr<std::string>> queue;
    queue.push(std::make_unique<std::string>("first"));
    queue.push(std::make_unique<std::string>("second"));
    queue.close();
    // Dropped without an error, as the drained list shows; the second close must also be harmless.
    queue.push(std::make_unique<std::string>("after close"));
    queue.close();

    std::vector<std::string> drained;
    while (auto item = queue.next()) drained.push_back(**item);
    EXPECT_EQ(drained, (std::vector<std::string>{"first", "second"}));
    // The loop above already consumed one nullopt, so this checks that the end is repeatable.
    EXPECT_EQ(queue.next(), std::nullopt);
}

TEST(ClosableQueue, ConsumerWaitsForAnItemAndCloseWakesEveryWaiter) {
    ClosableQueue<int> queue;
    auto first = std::async(std::launch::async, [&] { return queue.next(); });
    ASSERT_EQ(first.wait_for(100ms), std::future_status::timeout) << "next() returned with nothing queued";
    queue.push(7);
    EXPECT_EQ(first.get(), 7);

    std::vector<std::future<std::optional<int>>> waiters;
    for (int index = 0; index < 2; ++index)
        waiters.push_back(std::async(std::launch::async, [&] { return queue.next(); }));
    ASSERT_EQ(waiters.front().wait_for(100ms), std::future_status::timeout);
    queue.close();
    for (auto& waiter : waiters) {
        ASSERT_EQ(waiter.wait_for(30s), std::future_status::ready) << "close left a consumer waiting";
        EXPECT_EQ(waiter.get(), std::nullopt);
    }
}

TEST(ClosableQueue, AConsumerThatWaitedGathersUntilItsWindowEndsOrTheQueueCloses) {
    // With a one-hour window, no wait in this test can succeed because the window ran out; only
    // close() can end the gathering early.
    ClosableQueue<int> queue(std::chrono::hours(1));
    queue.push(1);
    EXPECT_EQ(queue.next(), 1) << "an item already waiting is taken at once";

    auto gathered = std::async(std::launch::async, [&] { return queue.next(); });
    ASSERT_EQ(gathered.wait_for(100ms), std::future_status::timeout) << "next() returned with nothing queued";
    queue.push(2);
    ASSERT_EQ(gathered.wait_for(100ms), std::future_status::timeout) << "handed over before the window ended";
    queue.push(3);
    queue.close();
    ASSERT_EQ(gathered.wait_for(30s), std::future_status::ready) << "close left the gathering consumer waiting";
    // Gathering does not merge items: this call hands over 2, and 3 stays queued for the next call
    // even though the queue is closed.
    EXPECT_EQ(gathered.get(), 2);
    EXPECT_EQ(queue.next(), 3);
    EXPECT_EQ(queue.next(), std::nullopt);
}

}  // namespace
}  // namespace qm
