/*
 * Checks that a cleanup run gathers the pauses it is shown: observe adds the latest brake to those
 * seen before and returns the sum, so a pause lifted halfway still holds until the run ends.
 */
#include <gtest/gtest.h>

#include "app/brake/WebsiteCleanupRunBrake.h"
#include "core/catalog/L.h"

namespace qm {
namespace {

CleanupBrake pausedSources(std::initializer_list<const char*> ids) {
    CleanupBrake brake;
    for (const char* id : ids) brake.sources.emplace(id, L::cleanupBrake::sourceReason());
    return brake;
}

TEST(WebsiteCleanupRunBrakeTest, APauseSeenOnceLastsToTheEndOfTheRun) {
    WebsiteCleanupRunBrake run;
    EXPECT_FALSE(run.observe(std::nullopt));
    // A brake that pauses nothing counts as no brake, so the run still has nothing to report.
    EXPECT_FALSE(run.observe(CleanupBrake{}));
    EXPECT_EQ(run.observe(pausedSources({"docker"})), pausedSources({"docker"}));
    // The store lifted docker's pause and paused trash: the run keeps both.
    EXPECT_EQ(run.observe(pausedSources({"trash"})), pausedSources({"docker", "trash"}));
    EXPECT_EQ(run.observe(std::nullopt), pausedSources({"docker", "trash"}));

    const CleanupBrake whole{.wholeVersion = L::cleanupBrake::wholeReason(), .sources = {}};
    auto seen = run.observe(whole);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->wholeVersion, whole.wholeVersion);
    seen = run.observe(std::nullopt);
    EXPECT_EQ(seen->wholeVersion, whole.wholeVersion);
    // Simulator was never listed, but a whole-version pause gives its reason for such a source
    // too.
    EXPECT_EQ(seen->reason("simulator"), whole.wholeVersion);

    // A new run starts with nothing seen.
    EXPECT_FALSE(WebsiteCleanupRunBrake().observe(std::nullopt));
}

}  // namespace
}  // namespace qm
