/*
 * Checks the small parts around the cleanup brake one at a time: the network's return, the default
 * route, the listener for system signals, the timer and the strict Base64 codec. Most checks are
 * plain values in and out. The listener and the timer may call back on another thread, so the
 * tests count their calls in atomics.
 */
#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "app/brake/BoottimeTimer.h"
#include "app/brake/BrakeBase64.h"
#include "app/brake/NetworkAvailability.h"
#include "app/brake/RouteTable.h"
#include "app/brake/SystemCleanupBrakeSignals.h"
#include "support/Eventually.h"

namespace qm {
namespace {

// `update` depends on the report before: usable is a return only straight after unusable. The
// reports true, false, true give false, false, true; a first usable report follows nothing and is
// no return.
TEST(NetworkAvailabilityTest, OnlyUsableAfterUnusableIsAReturn) {
    struct Case {
        const char* name;
        std::vector<bool> reports;
        std::vector<bool> returns;
    };
    const std::vector<Case> cases{
        {"first report usable", {true}, {false}},
        {"lost and regained", {true, false, true}, {false, false, true}},
        {"first unusable then usable", {false, true}, {false, true}},
        {"usable twice", {false, true, true}, {false, true, false}},
    };
    for (const auto& entry : cases) {
        NetworkAvailability network;
        std::vector<bool> returns;
        for (const bool report : entry.reports) returns.push_back(network.update(report));
        EXPECT_EQ(returns, entry.returns) << entry.name;
    }
}

TEST(RouteTableTest, NeedsADefaultRouteOnAnUpLinkThatIsNotLoopback) {
    RouteTable table;
    // Links 1 and 2 each fail one condition and link 3 meets both, so the result turns on which of
    // them a default route names.
    table.links = {{1, {.up = true, .loopback = true}},
                   {2, {.up = false, .loopback = false}},
                   {3, {.up = true, .loopback = false}}};
    EXPECT_FALSE(table.hasUsableDefaultRoute());
    // Loopback, down, and 9, which is not among the links at all: a route on an unknown link must
    // not count.
    table.defaultRouteLinks = {1, 2, 9};
    EXPECT_FALSE(table.hasUsableDefaultRoute());
    table.defaultRouteLinks.push_back(3);
    EXPECT_TRUE(table.hasUsableDefaultRoute());
    // The machine's own table reads without error; what it holds depends on the machine.
    EXPECT_FALSE(RouteTable::read().links.empty());
}

TEST(SystemCleanupBrakeSignalsTest, StopsAndJoinsItsListener) {
    std::atomic<int> calls = 0;
    // Each round destroys a listener that has only just started; one that could not be stopped
    // would hang the test here.
    for (int round = 0; round < 3; ++round) {
        SystemCleanupBrakeSignals signals([&](CleanupBrakeTrigger) { ++calls; });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // No sleep and no network change happened, so no signal came.
    EXPECT_EQ(calls.load(), 0);
}

TEST(BoottimeTimerTest, RunsWhatIsDueAndDropsWhatIsCancelled) {
    // Declared outside the block so that it outlives the timer whose actions write to it. The
    // weights 1, 10 and 100 show from the sum which actions ran.
    std::atomic<int> ran = 0;
    {
        BoottimeTimer timer;
        // The timer's thread is held in a first action while the others are scheduled and one,
        // due at once, is cancelled: it must never run, however the two threads are scheduled.
        std::promise<void> holding;
        std::promise<void> release;
        timer.schedule(std::chrono::milliseconds(0), [&] {
            holding.set_value();
            release.get_future().wait();
        });
        holding.get_future().wait();
        timer.schedule(std::chrono::milliseconds(30), [&] { ran += 1; });
        const auto cancelled = timer.schedule(std::chrono::milliseconds(0), [&] { ran += 10; });
        timer.schedule(std::chrono::hours(1), [&] { ran += 100; });
        timer.cancel(cancelled);
        release.set_value();
        // Once the 30 ms action has run, the block ends and destroys the timer with the one-hour
        // action still pending, which must be dropped rather than waited for.
        testing::eventually([&] { return ran.load() != 0; });
    }
    EXPECT_EQ(ran.load(), 1);
}

TEST(BrakeBase64Test, RoundTripsAndRefusesNonCanonicalText) {
    // The last string is built with its length, 4, because it begins with a null byte that would
    // otherwise end it.
    for (const std::string& bytes :
         {std::string(), std::string("f"), std::string("fo"), std::string("foo"), std::string("\0\xff\x10\x80", 4)}) {
        EXPECT_EQ(BrakeBase64::decode(BrakeBase64::encode(bytes)), bytes);
    }
    EXPECT_EQ(BrakeBase64::encode("foob"), "Zm9vYg==");
    // `Zm9vYh==` differs from the canonical text only in bits the padding discards: g is 32
    // (100000) and h is 33 (100001), and the low four bits have to be zero.
    for (const char* text : {"Zm9vYg=", "Zm9vYh==", "Zm9v\nYg==", "Zm=vYg==", "Zm9vYg==Zm9v", "Zm9_"}) {
        EXPECT_FALSE(BrakeBase64::decode(text)) << text;
    }
}

}  // namespace
}  // namespace qm
