/*
 * Checks how scan events are grouped before they are handed on: candidates are held back until
 * enough have gathered or enough time has passed, and another kind of event releases them. The
 * batcher reads its time from a function the tests supply, so time moves only when a test sets it
 * and nothing sleeps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/ScanEventBatcher.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

ScanEvent candidateEvent(int number) {
    return {ScanEvent::Candidate{testing::candidate("browserCaches", "/c/" + std::to_string(number))}};
}

// What each call of add handed over, as counts of events.
struct Arrival {
    ScanEvent event;
    Clock::duration at;  // since the batcher was made
};

// Time is set before each add, because the batcher compares it with its last release during that
// call. Candidates still waiting at the end do not appear in the sizes.
std::vector<std::size_t> handedOver(const std::vector<Arrival>& arrivals) {
    Clock::time_point now{};
    ScanEventBatcher batcher([&now] { return now; });
    const Clock::time_point start = now;
    std::vector<std::size_t> sizes;
    for (const Arrival& arrival : arrivals) {
        now = start + arrival.at;
        sizes.push_back(batcher.add(arrival.event).size());
    }
    return sizes;
}

std::vector<Arrival> candidates(int count, Clock::duration at) {
    std::vector<Arrival> arrivals;
    for (int number = 0; number < count; ++number) arrivals.push_back({candidateEvent(number), at});
    return arrivals;
}

TEST(ScanEventBatcherTest, CandidatesWaitForTwentyFiveOrForMoreThanFourTenthsOfASecond) {
    std::vector<std::size_t> quiet(24, 0);

    // All 25 arrive before the time limit, so the count alone releases them: 24 empty answers,
    // then one of 25.
    auto quick = handedOver(candidates(25, 390ms));
    EXPECT_EQ(std::vector<std::size_t>(quick.begin(), quick.end() - 1), quiet);
    EXPECT_EQ(quick.back(), 25u);

    auto late = candidates(3, 100ms);
    // Time runs from the making of the batcher, not from the first waiting candidate: at 401 ms
    // the oldest has waited just 301 ms, yet all four go.
    late.push_back({candidateEvent(3), 401ms});
    late.push_back({candidateEvent(4), 402ms});
    EXPECT_EQ(handedOver(late), (std::vector<std::size_t>{0, 0, 0, 4, 0}));

    // Exactly 0.4 s is not more than 0.4 s; the clock restarts at each release.
    auto boundary = candidates(1, 400ms);
    boundary.push_back({candidateEvent(1), 801ms});
    // 1201 - 801 is exactly 400 ms since the last release, so this one waits.
    boundary.push_back({candidateEvent(2), 1201ms});
    EXPECT_EQ(handedOver(boundary), (std::vector<std::size_t>{0, 2, 0}));
}

TEST(ScanEventBatcherTest, AnyOtherEventLetsTheWaitingCandidatesGoFirst) {
    Clock::time_point now{};
    ScanEventBatcher batcher([&now] { return now; });
    EXPECT_TRUE(batcher.add(candidateEvent(1)).empty());
    const auto released = batcher.add({ScanEvent::ProviderFinished{"browserCaches", 1}});
    ASSERT_EQ(released.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<ScanEvent::Candidate>(released[0].value));
    EXPECT_TRUE(std::holds_alternative<ScanEvent::ProviderFinished>(released[1].value));
    // With nothing waiting, the event comes back alone at once.
    EXPECT_EQ(batcher.add({ScanEvent::Paused{}}).size(), 1u);
}

}  // namespace
}  // namespace qm
