#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/catalog/L.h"
#include "core/model/Json.h"
#include "tests/core/execution/ExecutionEngineFixture.h"
#include "tests/core/execution/PlanRulesFakes.h"

namespace qm {
namespace {

using testing::EngineFixture;
using testing::present;
using Timing = ExecutionEngine::EventTiming;

// What each result says, as the journal writes it, with the home folder written "~".
std::vector<std::string> outcomeTexts(const ExecutionReport& report, std::string home) {
    for (auto slash = home.find('/'); slash != std::string::npos; slash = home.find('/', slash + 2)) {
        home.insert(slash, "\\");
    }
    std::vector<std::string> texts;
    for (const auto& result : report.results) {
        auto text = json::Encoder::shared().text(result.outcome);
        if (const auto at = text.find(home); at != std::string::npos) text.replace(at, home.size(), "~");
        texts.push_back(std::move(text));
    }
    return texts;
}

RunningProcess runningFrom(std::int32_t pid, const std::string& executable) {
    return RunningProcess{pid, 1, 0, "tool", executable, 7000};
}

// Items carried out in batches end as they end one at a time: the checks of each still read what
// the items before it left, when they overlap or share linked files, and the events keep their
// order, each item's itemStarted before its itemFinished.
TEST(ExecutionEngineBatch, ItemsEndAsTheyEndOneAtATime) {
    const auto run = [](Timing timing, std::vector<std::size_t>& events) {
        EngineFixture fixture;
        fixture.folder("plain");
        fixture.folder("outer");
        fixture.folder("outer/inner");
        fixture.folder("linked/a");
        fixture.folder("linked/b");
        fixture.tree.hardLink("home/linked/b/shared", "home/linked/a/f0");
        fixture.folder("changed");
        fixture.folder("trashed");
        std::vector<PlanItem> items{fixture.reviewedItem("plain"),
                                    fixture.reviewedItem("outer"),
                                    fixture.reviewedItem("outer/inner"),
                                    fixture.reviewedItem("linked/a"),
                                    fixture.reviewedItem("linked/b"),
                                    fixture.reviewedItem("changed"),
                                    fixture.reviewedItem("trashed", DeletionMethod{DeletionMethod::MoveToTrash{}})};
        fixture.tree.file("home/changed/new", 4);
        ExecutionEngine engine(fixture.services());
        const auto report = engine.execute(
            testing::digestedPlanOf(items), fixture.options(),
            [&](ExecutionEvent event) { events.push_back(event.value.index()); }, timing);
        EXPECT_FALSE(present(fixture.home + "/linked/b/shared"));
        return outcomeTexts(report, fixture.home);
    };
    std::vector<std::size_t> alone;
    std::vector<std::size_t> batched;
    const auto expected = run(Timing::asItGoes, alone);
    EXPECT_EQ(run(Timing::afterEachBatch, batched), expected);
    EXPECT_EQ(batched, alone);
    ASSERT_EQ(expected.size(), 7u);
    EXPECT_NE(expected[2].find("No longer there"), std::string::npos) << expected[2];
    EXPECT_NE(expected[4].find("removed"), std::string::npos) << expected[4];
    EXPECT_NE(expected[5].find("The contents changed"), std::string::npos) << expected[5];
}

// The fake rule location's zones, with the times they were read: all at once for many paths, or
// for one path.
class CountedRuleZones final : public PlanCleanupRules {
public:
    explicit CountedRuleZones(std::string location) : rules_(std::move(location)) {}

    mutable int readings = 0;

    std::optional<LocalizedMessage> zoneRestriction(std::string_view path, std::string_view home) const override {
        ++readings;
        return rules_.zoneRestriction(path, home);
    }
    std::function<std::optional<LocalizedMessage>(std::string_view path)> zoneRestrictions(
        std::string_view home) const override {
        ++readings;
        return [this, home = std::string(home)](std::string_view path) { return rules_.zoneRestriction(path, home); };
    }
    std::optional<CleanupUnit> unit(std::string_view path, std::string_view home) const override {
        return rules_.unit(path, home);
    }
    std::optional<LocalizedMessage> validate(const std::optional<CleanupRuleEvidence>& evidence,
                                             const CleanupUnit& cleanupUnit,
                                             const std::optional<FileIdentity>& identity) const override {
        return rules_.validate(evidence, cleanupUnit, identity);
    }

private:
    testing::FakePlanCleanupRules rules_;
};

// A batch reads the rule folders' zones once, as it begins, and places each of its items by them
// as an item alone is placed by its own reading: one inside a rule location, none of its units,
// stays; the others go.
TEST(ExecutionEngineBatch, ABatchPlacesItsItemsByTheRuleZonesReadAsItBegins) {
    const auto run = [](Timing timing, int& readings) {
        EngineFixture fixture;
        fixture.folder("plain");
        fixture.folder(".hs/a1/deep");
        fixture.folder("other");
        const std::vector<PlanItem> items{fixture.reviewedItem("plain"), fixture.reviewedItem(".hs/a1/deep"),
                                          fixture.reviewedItem("other")};
        auto zones = std::make_shared<CountedRuleZones>(fixture.home + "/.hs");
        auto services = fixture.services();
        services.cleanupRules = zones;
        ExecutionEngine engine(std::move(services));
        const auto report = engine.execute(
            testing::digestedPlanOf(items), fixture.options(), [](ExecutionEvent) {}, timing);
        readings = zones->readings;
        return outcomeTexts(report, fixture.home);
    };
    int alone = 0;
    int batched = 0;
    const auto expected = run(Timing::asItGoes, alone);
    EXPECT_EQ(run(Timing::afterEachBatch, batched), expected);
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_NE(expected[0].find("\"removed\""), std::string::npos) << expected[0];
    EXPECT_NE(expected[1].find("Only the caches that rule HS1 recognises"), std::string::npos) << expected[1];
    EXPECT_NE(expected[2].find("\"removed\""), std::string::npos) << expected[2];
    EXPECT_GE(alone, 3);
    EXPECT_EQ(batched, 1);
}

// The batch's removals in one folder share a staging folder there: an item holding that folder,
// carried out later in the batch, is walked as if each removal had had its own, never meeting it.
TEST(ExecutionEngineBatch, AnItemHoldingTheFolderOfOneRemovedBeforeItNeverMeetsItsStagingFolder) {
    const auto run = [](Timing timing) {
        EngineFixture fixture;
        fixture.folder("outer/inner");
        fixture.folder("outer/beside");
        const std::vector<PlanItem> items{fixture.reviewedItem("outer/inner"), fixture.reviewedItem("outer/beside"),
                                          fixture.reviewedItem("outer")};
        ExecutionEngine engine(fixture.services());
        const auto report = engine.execute(
            testing::digestedPlanOf(items), fixture.options(), [](ExecutionEvent) {}, timing);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fixture.home + "/outer"), {}), 0);
        return outcomeTexts(report, fixture.home);
    };
    const auto alone = run(Timing::asItGoes);
    ASSERT_EQ(alone.size(), 3u);
    EXPECT_NE(alone[1].find("removed"), std::string::npos) << alone[1];
    EXPECT_EQ(run(Timing::afterEachBatch), alone);
}

// One look clears the batch's items it finds no program inside; an item it finds one inside is
// looked at again on its own, which decides; a look older than its lifetime is taken anew before
// the next move.
TEST(ExecutionEngineBatch, ALookClearsTheItemsItFindsNoProgramInside) {
    EngineFixture fixture;
    std::vector<PlanItem> items;
    for (const auto* name : {"a", "b", "c", "d"}) {
        fixture.folder(name);
        items.push_back(fixture.reviewedItem(name));
    }
    fixture.processes->processes = {runningFrom(11, fixture.home + "/b/tool"),
                                    runningFrom(12, fixture.home + "/c/tool")};
    fixture.processes->beforeLook = [&](int look, std::vector<RunningProcess>& processes) {
        if (look > 1) std::erase_if(processes, [](const RunningProcess& process) { return process.pid == 11; });
    };
    auto options = fixture.options();
    int policyLooks = 0;
    options.livePolicy = [&] {
        // Asked as each item is made ready, then right before each moves: before b moves, d's
        // program starts and the batch's look grows old.
        if (++policyLooks == 6) {
            fixture.processes->processes.push_back(runningFrom(13, fixture.home + "/d/tool"));
            std::this_thread::sleep_for(ExecutionEngine::lookLifetime * 2);
        }
        return RemovalPolicy{};
    };
    ExecutionEngine engine(fixture.services());
    const auto report = engine.execute(
        testing::digestedPlanOf(items), options, [](ExecutionEvent) {}, Timing::afterEachBatch);
    ASSERT_EQ(report.results.size(), 4u);
    EXPECT_TRUE(report.results[0].outcome.is<ItemOutcome::Removed>());
    EXPECT_TRUE(report.results[1].outcome.is<ItemOutcome::Removed>());
    EXPECT_EQ(report.results[2].outcome, ItemOutcome::skipped(L::exec::reasonRunningFromInside("tool", 12)));
    EXPECT_EQ(report.results[3].outcome, ItemOutcome::skipped(L::exec::reasonRunningFromInside("tool", 13)));
    EXPECT_TRUE(present(fixture.home + "/c"));
    EXPECT_TRUE(present(fixture.home + "/d"));
}

// A look's age counts from before its listing began: after a listing slower than a look's lifetime,
// the programs it read first are too old to clear a move, so the next move takes a look anew.
TEST(ExecutionEngineBatch, ALooksAgeCountsFromBeforeItsListing) {
    EngineFixture fixture;
    std::vector<PlanItem> items;
    for (const auto* name : {"a", "b"}) {
        fixture.folder(name);
        items.push_back(fixture.reviewedItem(name));
    }
    std::vector<bool> aPresentAtLook;
    fixture.processes->beforeLook = [&](int, std::vector<RunningProcess>&) {
        aPresentAtLook.push_back(present(fixture.home + "/a"));
        std::this_thread::sleep_for(ExecutionEngine::lookLifetime * 2);
    };
    ExecutionEngine engine(fixture.services());
    const auto report = engine.execute(
        testing::digestedPlanOf(items), fixture.options(), [](ExecutionEvent) {}, Timing::afterEachBatch);
    ASSERT_EQ(report.results.size(), 2u);
    EXPECT_TRUE(report.results[0].outcome.is<ItemOutcome::Removed>());
    EXPECT_TRUE(report.results[1].outcome.is<ItemOutcome::Removed>());
    EXPECT_EQ(aPresentAtLook, (std::vector<bool>{true, true, false}));
}

// A walk clears an item for a while only: one that waits behind the long walk of another before
// it moves is walked again, so that what appeared in it meanwhile does not go with it unreviewed.
TEST(ExecutionEngineBatch, AnItemWalkedLongBeforeItsMoveIsWalkedAgain) {
    EngineFixture fixture;
    fixture.folder("kept");
    fixture.folder("slow");
    std::vector<PlanItem> items{fixture.reviewedItem("kept", DeletionMethod{DeletionMethod::MoveToTrash{}}),
                                fixture.reviewedItem("slow")};
    auto options = fixture.options();
    int policyLooks = 0;
    options.livePolicy = [&] {
        // Asked as "slow" is made ready, once "kept" was walked: a document is saved in "kept"
        // while "slow" takes long to walk.
        if (++policyLooks == 2) {
            fixture.tree.file("home/kept/saved", 3);
            std::this_thread::sleep_for(ExecutionEngine::walkLifetime * 2);
        }
        return RemovalPolicy{};
    };
    ExecutionEngine engine(fixture.services());
    const auto report = engine.execute(
        testing::digestedPlanOf(items), options, [](ExecutionEvent) {}, Timing::afterEachBatch);
    ASSERT_EQ(report.results.size(), 2u);
    EXPECT_TRUE(report.results[0].outcome.is<ItemOutcome::Skipped>());
    EXPECT_TRUE(present(fixture.home + "/kept/saved"));
    EXPECT_TRUE(report.results[1].outcome.is<ItemOutcome::Removed>());
}

// A run killed within a batch still names what moved: each item's journal line is written as it
// ends, before the next one moves, though the events wait for the batch.
TEST(ExecutionEngineBatch, EachItemIsJournalledBeforeTheNextOneMoves) {
    EngineFixture fixture;
    fixture.folder("a");
    fixture.folder("b");
    std::vector<PlanItem> items{fixture.reviewedItem("a"), fixture.reviewedItem("b")};
    auto options = fixture.options();
    std::optional<std::string> journalBeforeB;
    options.livePolicy = [&] {
        if (!journalBeforeB && !present(fixture.home + "/a") && present(fixture.home + "/b")) {
            std::ostringstream text;
            text << std::ifstream(fixture.tree.path("journal.jsonl")).rdbuf();
            journalBeforeB = text.str();
        }
        return RemovalPolicy{};
    };
    ExecutionEngine engine(fixture.services());
    const auto report = engine.execute(
        testing::digestedPlanOf(items), options, [](ExecutionEvent) {}, Timing::afterEachBatch);
    ASSERT_EQ(report.results.size(), 2u);
    EXPECT_FALSE(present(fixture.home + "/b"));
    ASSERT_TRUE(journalBeforeB.has_value());
    EXPECT_NE(journalBeforeB->find(R"("name": "a")"), std::string::npos) << *journalBeforeB;
    EXPECT_EQ(journalBeforeB->find(R"("name": "b")"), std::string::npos) << *journalBeforeB;
}

}  // namespace
}  // namespace qm
