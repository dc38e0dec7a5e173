#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "app/model/AppEngineFactory.h"
#include "core/model/Uuid.h"
#include "core/removal/RemovalRecord.h"
#include "tests/core/execution/ExecutionEngineFixture.h"

namespace qm {
namespace {

std::string reasonOf(const ItemOutcome& outcome) {
    if (const auto* skipped = std::get_if<ItemOutcome::Skipped>(&outcome.value)) return skipped->reason.english;
    if (const auto* failed = std::get_if<ItemOutcome::Failed>(&outcome.value)) return failed->reason.english;
    return {};
}

// A Final Cut event below the home whose proxy media may go only while their originals are there.
struct FinalCutEvent {
    testing::EngineFixture fixture;
    std::string library = fixture.home + "/Movies/Trip.fcpbundle";
    std::string originals = library + "/Day 1/Original Media";
    std::string proxies = library + "/Day 1/Transcoded Media/Proxy Media";

    explicit FinalCutEvent(bool withOriginal) {
        // Its own records folder: the one a model's services set for the process before may be gone.
        RemovalRecord::useFolder(fixture.tree.path("records").string());
        fixture.tree.file("home/Movies/Trip.fcpbundle/Day 1/Transcoded Media/Proxy Media/A.mov", 50);
        if (withOriginal) fixture.tree.file("home/Movies/Trip.fcpbundle/Day 1/Original Media/A.mov", 100);
    }

    ~FinalCutEvent() { RemovalRecord::useFolder(""); }

    ItemOutcome runThroughTheAppsEngine() {
        PlanItem item = fixture.reviewedItem("Movies/Trip.fcpbundle/Day 1/Transcoded Media/Proxy Media");
        item.preconditions.push_back(
            ExecutionPrecondition{ExecutionPrecondition::FinalCutClipOriginals{proxies, originals, library}});
        DeletionPlan plan;
        plan.id = Uuid::random();
        plan.items = {item};
        plan.digest = DeletionPlan::computeDigest(plan.items);
        const AppEngineFactory::Shared shared{
            .user = UserIdentity{static_cast<std::uint32_t>(::geteuid()), 0, "a", fixture.home, false},
            .processes = fixture.processes,
            .tools = std::make_shared<ToolRunner>(),
            .clock = [this] { return fixture.now; },
            .sleep = [](std::chrono::milliseconds) {},
        };
        ExecutionEngine engine(AppEngineFactory::services(shared, fixture.protection(), fixture.journal));
        const ExecutionReport report = engine.execute(plan, fixture.options(), [](const ExecutionEvent&) {});
        return report.results.at(0).outcome;
    }
};

// The app's engine checks a Final Cut item's originals itself rather than keeping the item for
// want of a check: removed while the original is there, kept with the check's words when not.
TEST(AppEngineFactoryTest, FinalCutPreconditionsAreCheckedNotSkipped) {
    FinalCutEvent verified(true);
    const ItemOutcome removed = verified.runThroughTheAppsEngine();
    EXPECT_TRUE(removed.is<ItemOutcome::Removed>()) << reasonOf(removed);
    EXPECT_FALSE(std::filesystem::exists(verified.proxies));

    FinalCutEvent missing(false);
    const ItemOutcome kept = missing.runThroughTheAppsEngine();
    ASSERT_TRUE(kept.is<ItemOutcome::Skipped>());
    EXPECT_NE(reasonOf(kept).find("no verifiable original"), std::string::npos) << reasonOf(kept);
    EXPECT_TRUE(std::filesystem::exists(missing.proxies));
}

}  // namespace
}  // namespace qm
