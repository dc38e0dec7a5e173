/*
 * Takes a small home folder through scan, plan and execution on real files, then checks the one
 * run from four sides: the events sent, the report returned, the journal written and the entries
 * left on disk. The order of the steps carries the test: the tree is changed only after the plan
 * exists, so the plan is out of date when the engine runs. The event callback and the live policy
 * hook share two variables, which let the test add a file in the middle of one item's removal.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/execution/DeletionPlanner.h"
#include "support/DeletionMethods.h"
#include "support/FileContents.h"
#include "tests/core/execution/ExecutionEngineFixture.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using testing::permanent;
using testing::trash;

// Every entry below `root`, as paths relative to it.
std::set<std::string> entriesBelow(const std::string& root) {
    // A sorted set makes the comparison independent of the unspecified order of directory
    // iteration. Folders are listed as well as files, so an emptied folder left behind would show
    // up.
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        entries.insert(std::filesystem::relative(entry.path(), root).string());
    }
    return entries;
}

// A fixture home scanned by two test sources through the scan framework, every candidate
// selected, planned for permanent removal and executed: one folder goes whole, one that grew
// after the scan stays untouched, one that gains a file while it is removed loses everything but
// that file, one holding a protected file and one inside a selected folder never reach the plan.
TEST(ExecutionEndToEnd, AFixtureHomeIsScannedPlannedAndExecuted) {
    testing::EngineFixture fixture;
    auto& tree = fixture.tree;
    const auto& home = fixture.home;
    tree.file("home/Library/Caches/app/blob.bin", 1000);
    tree.file("home/Library/Caches/app/more/blob2.bin", 2000);
    tree.file("home/Library/Caches/grown/a.bin", 10);
    tree.file("home/Library/Caches/grown/b.bin", 20);
    tree.file("home/Library/Caches/late/a.bin", 30);
    tree.file("home/Library/Caches/late/b.bin", 40);
    // cert.pem is the protected file. It keeps data.bin beside it as well, because the folder is
    // rejected as a whole.
    tree.file("home/Library/Caches/tool/cert.pem", "secret");
    tree.file("home/Library/Caches/tool/data.bin", 50);
    tree.file("home/Documents/keep.txt", "mine");

    const ScanContext context = testing::makeContext(home);
    const auto results = testing::scanResults(
        {
            testing::folderSource(
                "developmentCaches",
                {"~/Library/Caches/app", "~/Library/Caches/grown", "~/Library/Caches/late", "~/Library/Caches/tool"},
                {trash, permanent}),
            testing::folderSource("browserCaches", {"~/Library/Caches/app/more"}, {trash, permanent}),
        },
        context);
    // Four folders come from the first source and one from the second. The nested "app/more" and
    // the protected "tool" still count here, since sorting them out is left to the planner.
    ASSERT_EQ(results.candidates.size(), 5u);

    const auto candidates = results.current();
    std::set<CandidateID> selection;
    for (const auto& candidate : candidates) selection.insert(candidate.id);
    const DeletionPlanner planner{context.protection, permanent};
    const auto plan = planner.makePlan(selection, candidates, fixture.now);
    // A folder's id is "path:" followed by its absolute path, so "app" becomes "path:" + home +
    // "/Library/Caches/app".
    const auto idOf = [&](const std::string& rel) { return CandidateID{"path:" + home + "/Library/Caches/" + rel}; };
    // The five selected ids split into 3 items, 1 rejected and 1 dropped. The sizes are asserted
    // before indexing, because reading past the end of a vector is undefined.
    ASSERT_EQ(plan.items.size(), 3u);
    EXPECT_EQ(plan.items[0].id, idOf("app"));
    EXPECT_EQ(plan.items[1].id, idOf("grown"));
    EXPECT_EQ(plan.items[2].id, idOf("late"));
    ASSERT_EQ(plan.rejected.size(), 1u);
    EXPECT_EQ(plan.rejected[0].id, idOf("tool"));
    ASSERT_EQ(plan.droppedAsContained.size(), 1u);
    EXPECT_EQ(plan.droppedAsContained[0].id, idOf("app/more"));

    // After the review: "grown" gains a file; "late" gains one right before its removal step.
    tree.file("home/Library/Caches/grown/c.bin", 5);
    // Holds the id of the item being executed. While it is unset, the comparison in the policy
    // hook is false.
    std::optional<CandidateID> current;
    int policyLooks = 0;
    auto options = fixture.options();
    options.livePolicy = [&] {
        // The second look during "late" comes after its contents were compared with the plan. A
        // file added sooner could be caught by that comparison, and the item would be skipped as
        // "grown" is.
        if (++policyLooks == 2 && current == idOf("late")) tree.file("home/Library/Caches/late/new.bin", 5);
        return RemovalPolicy{};
    };
    auto services = fixture.services();
    // The engine gets the same protection rules that the scan context and the planner used.
    services.protection = context.protection;
    ExecutionEngine engine(std::move(services));
    std::vector<std::size_t> events;  // the events' cases: 0 started, 1 itemStarted, 2 itemFinished
    const auto report = engine.execute(plan, options, [&](const ExecutionEvent& event) {
        if (const auto* started = std::get_if<ExecutionEvent::ItemStarted>(&event.value)) {
            current = started->item.id;
            // Starts the count afresh for this item. Without the reset, looks made for "app" and
            // "grown" would count towards those of "late".
            policyLooks = 0;
        }
        events.push_back(event.value.index());
    });

    // One start, then a started and finished pair for each of the three planned items. The
    // rejected and the dropped folder cause no events.
    EXPECT_EQ(events, (std::vector<std::size_t>{0, 1, 2, 1, 2, 1, 2}));
    ASSERT_EQ(report.results.size(), 3u);
    EXPECT_TRUE(report.results[0].outcome.is<ItemOutcome::Removed>());
    EXPECT_EQ(report.results[1].outcome, ItemOutcome::skipped(L::exec::reasonContentsChanged(3, 4)));
    const auto* partial = std::get_if<ItemOutcome::PartiallyRemoved>(&report.results[2].outcome.value);
    ASSERT_NE(partial, nullptr);
    // The one kept entry is new.bin; a.bin and b.bin were known to the plan and are gone.
    EXPECT_EQ(partial->kept, 1);
    EXPECT_EQ(report.succeeded(), 1);
    EXPECT_EQ(report.partiallyRemoved(), 1);
    EXPECT_EQ(report.skipped(), 1);
    EXPECT_FALSE(report.wasCancelled);
    EXPECT_FALSE(engine.journalFailed());

    // One journal line per step, in run order, agreeing with the report.
    std::istringstream journal(testing::contentsOf(tree.path("journal.jsonl")));
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(journal, line);) lines.push_back(nlohmann::json::parse(line));
    // Five lines are the start, three items and the finish, so item `index` is found on line
    // `index + 1`.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["event"], "started");
    EXPECT_EQ(lines[0]["digest"], plan.digest);
    const char* outcomes[] = {"removed", "skipped", "partiallyRemoved"};
    for (std::size_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(lines[index + 1]["id"]["rawValue"], plan.items[index].id.rawValue.str());
        EXPECT_TRUE(lines[index + 1]["outcome"].contains(outcomes[index]));
    }
    EXPECT_EQ(lines[2]["outcome"]["skipped"]["reason"], L::exec::reasonContentsChanged(3, 4).english.str());
    EXPECT_EQ(lines[3]["outcome"]["partiallyRemoved"]["reason"],
              "1 item appeared or changed during removal and was kept.");
    // The counts are written as strings. They add up to 2 for three items, because the partly
    // removed one is in none of them.
    EXPECT_EQ(
        lines[4],
        (nlohmann::json{
            {"event", "finished"}, {"plan", plan.id.text()}, {"succeeded", "1"}, {"failed", "0"}, {"skipped", "1"}}));

    // What is left of the home: exactly what was kept.
    EXPECT_EQ(entriesBelow(home), (std::set<std::string>{
                                      "Documents",
                                      "Documents/keep.txt",
                                      "Library",
                                      "Library/Caches",
                                      "Library/Caches/grown",
                                      "Library/Caches/grown/a.bin",
                                      "Library/Caches/grown/b.bin",
                                      "Library/Caches/grown/c.bin",
                                      "Library/Caches/late",
                                      "Library/Caches/late/new.bin",
                                      "Library/Caches/tool",
                                      "Library/Caches/tool/cert.pem",
                                      "Library/Caches/tool/data.bin",
                                  }));
}

}  // namespace
}  // namespace qm
