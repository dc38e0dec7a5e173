#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/privileged/ProtectionEngineCache.h"
#include "core/protection/MusicProductionProfile.h"

namespace qm {
namespace {

// The address of the compiled rules tells an engine kept from one compiled again; the engines
// the test holds keep their rules alive, so an address is never reused.
const void* compiledRules(const ProtectionEngine& engine) { return &engine.pathRules(); }

TEST(ProtectionEngineCacheTests, KeepsTheEnginesOfTheUsersMetLately) {
    ProtectionEngineCache cache(2);
    const ProtectionEngine first = cache.engine(1000, "/Users/a");
    EXPECT_EQ(first.home(), "/Users/a");
    EXPECT_TRUE(first.exclusions().empty());
    EXPECT_EQ(first.pathRules(),
              ProtectionEngine(MusicProductionProfile::profile("/Users/a"), {}, "/Users/a").pathRules());
    EXPECT_EQ(compiledRules(cache.engine(1000, "/Users/a")), compiledRules(first));

    // Another home or another uid is another engine; the home moved is compiled for the new home.
    const ProtectionEngine moved = cache.engine(1000, "/Users/b");
    EXPECT_EQ(moved.home(), "/Users/b");
    EXPECT_NE(compiledRules(moved), compiledRules(first));
    EXPECT_EQ(compiledRules(cache.engine(1000, "/Users/a")), compiledRules(first));

    // Past the capacity the least recently used goes: (1000, /Users/b), then (1001, /Users/a).
    const ProtectionEngine other = cache.engine(1001, "/Users/a");
    EXPECT_NE(compiledRules(other), compiledRules(first));
    EXPECT_EQ(compiledRules(cache.engine(1000, "/Users/a")), compiledRules(first));
    EXPECT_NE(compiledRules(cache.engine(1000, "/Users/b")), compiledRules(moved));
    EXPECT_NE(compiledRules(cache.engine(1001, "/Users/a")), compiledRules(other));
}

// Requests racing for one user and home all get the one engine kept, and the losers' copies take
// no room from the other users.
TEST(ProtectionEngineCacheTests, RacingRequestsKeepOneEngine) {
    ProtectionEngineCache cache(2);
    const ProtectionEngine other = cache.engine(1001, "/Users/b");
    constexpr std::size_t racers = 4;
    std::vector<std::optional<ProtectionEngine>> engines(racers);
    {
        std::latch start(racers);
        std::vector<std::jthread> threads;
        for (std::size_t index = 0; index < racers; ++index) {
            threads.emplace_back([&, index] {
                start.arrive_and_wait();
                engines[index] = cache.engine(1000, "/Users/a");
            });
        }
    }
    const ProtectionEngine kept = cache.engine(1000, "/Users/a");
    for (const auto& engine : engines) EXPECT_EQ(compiledRules(*engine), compiledRules(kept));
    EXPECT_EQ(compiledRules(cache.engine(1001, "/Users/b")), compiledRules(other));
}

}  // namespace
}  // namespace qm
