#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/execution/DeletionPlanner.h"
#include "support/DeletionMethods.h"
#include "tests/core/execution/ExecutionEngineFixture.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::EngineFixture;
using testing::present;
using testing::permanent;
using testing::trash;

constexpr const char* storeRel = "Library/pnpm/store";
constexpr const char* projectRel = "Projects/webapp/node_modules";
constexpr const char* reactRel = "Projects/webapp/node_modules/.pnpm/react@18.2.0/node_modules/react/index.js";

// A pnpm store and a project's node_modules made as pnpm makes them: every file of the project
// is a hard link of a file in the store's content folder, and esbuild's installer links its
// platform binary once more into esbuild/bin. Each side also holds a file of its own.
void makePnpmHome(EngineFixture& fixture) {
    auto& tree = fixture.tree;
    const std::string store = std::string("home/") + storeRel + "/v3/files/";
    const std::string pnpm = std::string("home/") + projectRel + "/.pnpm/";
    tree.file(store + "1a/4f0c-index", 3000);
    tree.file(store + "2b/77d1-package", 700);
    tree.file(store + "3c/9e42-exec", 9000);
    tree.file(std::string("home/") + storeRel + "/v3/index/react.json", 120);
    tree.hardLink(std::string("home/") + reactRel, store + "1a/4f0c-index");
    tree.hardLink(pnpm + "react@18.2.0/node_modules/react/package.json", store + "2b/77d1-package");
    tree.hardLink(pnpm + "@esbuild+linux-x64@0.19.0/node_modules/@esbuild/linux-x64/bin/esbuild",
                  store + "3c/9e42-exec");
    tree.hardLink(pnpm + "esbuild@0.19.0/node_modules/esbuild/bin/esbuild", store + "3c/9e42-exec");
    tree.symlink(std::string("home/") + projectRel + "/react", ".pnpm/react@18.2.0/node_modules/react");
    tree.file(std::string("home/") + projectRel + "/.modules.yaml", 200);
    tree.folder("home/.Trash");
}

DeletionPlan linkedPlanOf(std::vector<PlanItem> items) {
    DeletionPlan plan;
    plan.items = std::move(items);
    return plan;
}

std::string linkedOutcomeText(const ItemOutcome& outcome) {
    if (outcome.is<ItemOutcome::Removed>()) return "removed";
    if (outcome.is<ItemOutcome::MovedToTrash>()) return "trashed";
    if (const auto* skipped = std::get_if<ItemOutcome::Skipped>(&outcome.value)) return skipped->reason.english.str();
    if (const auto* partial = std::get_if<ItemOutcome::PartiallyRemoved>(&outcome.value)) {
        return "partial: " + partial->reason.english.str();
    }
    return "other";
}

TEST(ExecutionEngineHardLinks, ANodeModulesLinkedToItsStoreAndToItselfGoesWholeAndTheStoreStays) {
    EngineFixture fixture;
    makePnpmHome(fixture);
    const auto project = fixture.reviewedItem(projectRel);
    const auto ownFile = lstatIdentity(fixture.home + "/" + projectRel + "/.modules.yaml");
    ExecutionEngine engine(fixture.services());
    const auto report = engine.execute(linkedPlanOf({project}), fixture.options(), [](const ExecutionEvent&) {});
    ASSERT_EQ(report.results.size(), 1u);
    // Only the project's own file is freed; the store keeps every file, each now linked once.
    EXPECT_EQ(report.results[0].outcome, ItemOutcome{ItemOutcome::Removed{ByteCount{ownFile.allocated}}})
        << linkedOutcomeText(report.results[0].outcome);
    EXPECT_FALSE(present(fixture.home + "/" + projectRel));
    const std::string files = fixture.home + "/" + storeRel + "/v3/files/";
    for (const char* stored : {"1a/4f0c-index", "2b/77d1-package", "3c/9e42-exec"}) {
        EXPECT_EQ(fs::hard_link_count(files + stored), 1u) << stored;
    }
}

// Removing the first item lowers the link count of every file the second shares with it; the
// second is still what was reviewed, whether it is removed or moved to the Trash.
TEST(ExecutionEngineHardLinks, AStoreAndItsProjectInOnePlanAreBothRemovedWhole) {
    const struct Case {
        const char* name;
        const char* first;
        DeletionMethod firstMethod;
        const char* second;
        DeletionMethod secondMethod;
        const char* secondOutcome;
    } cases[] = {
        {"store, then project", storeRel, permanent, projectRel, permanent, "removed"},
        {"project, then store", projectRel, permanent, storeRel, permanent, "removed"},
        {"store removed, then project to the Trash", storeRel, permanent, projectRel, trash, "trashed"},
        {"project removed, then store to the Trash", projectRel, permanent, storeRel, trash, "trashed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture fixture;
        makePnpmHome(fixture);
        const auto plan = linkedPlanOf(
            {fixture.reviewedItem(c.first, c.firstMethod), fixture.reviewedItem(c.second, c.secondMethod)});
        ExecutionEngine engine(fixture.services());
        const auto report = engine.execute(plan, fixture.options(), [](const ExecutionEvent&) {});
        ASSERT_EQ(report.results.size(), 2u);
        EXPECT_EQ(linkedOutcomeText(report.results[0].outcome), "removed");
        EXPECT_EQ(linkedOutcomeText(report.results[1].outcome), c.secondOutcome);
        EXPECT_FALSE(present(fixture.home + "/" + storeRel));
        EXPECT_FALSE(present(fixture.home + "/" + projectRel));
    }
}

// Only the links the run itself removed are counted back: a link of a shared file removed or made
// outside the plan after the review is a change, and the project stays whole.
TEST(ExecutionEngineHardLinks, ALinkChangedOutsideThePlanStillKeepsTheProject) {
    const struct Case {
        const char* name;
        bool otherProjectLinked;  // a second project links the same file, as reviewed
        std::function<void(EngineFixture&)> betweenItems;
    } cases[] = {
        {"unlinked by another project's removal", true,
         [](EngineFixture& fixture) { fs::remove(fixture.home + "/Projects/other/index.js"); }},
        {"linked anew elsewhere", false,
         [](EngineFixture& fixture) {
             fs::create_hard_link(fixture.home + "/" + reactRel, fixture.home + "/Projects/copy.js");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture fixture;
        makePnpmHome(fixture);
        if (c.otherProjectLinked)
            fixture.tree.hardLink("home/Projects/other/index.js", std::string("home/") + reactRel);
        const auto project = fixture.reviewedItem(projectRel);
        const auto plan = linkedPlanOf({fixture.reviewedItem(storeRel), project});
        ExecutionEngine engine(fixture.services());
        const auto report = engine.execute(plan, fixture.options(), [&](const ExecutionEvent& event) {
            const auto* started = std::get_if<ExecutionEvent::ItemStarted>(&event.value);
            if (started != nullptr && started->item.id == project.id) c.betweenItems(fixture);
        });
        ASSERT_EQ(report.results.size(), 2u);
        EXPECT_EQ(linkedOutcomeText(report.results[0].outcome), "removed");
        const auto count = project.reviewed->entryCount;
        EXPECT_EQ(report.results[1].outcome, ItemOutcome::skipped(L::exec::reasonContentsChanged(count, count)));
        EXPECT_TRUE(present(fixture.home + "/" + reactRel));
        EXPECT_TRUE(present(fixture.home + "/" + projectRel + "/.modules.yaml"));
    }
}

// The allocated bytes of every entry below the folders (each given as below the home), the
// folders included, a file linked several times once; with `all`, only the files whose links all
// lie below them. What du -c says, and what removing them together frees.
std::uint64_t allocatedBelow(const EngineFixture& fixture, const std::vector<std::string>& folders, bool all) {
    std::set<std::uint64_t> inodes;
    std::map<std::uint64_t, std::uint64_t> linksMet;
    std::uint64_t bytes = 0;
    const auto count = [&](const fs::path& entry) {
        const FileIdentity identity = lstatIdentity(entry);
        linksMet[identity.inode] += 1;
        if (inodes.insert(identity.inode).second) bytes += identity.allocated;
    };
    for (const auto& folder : folders) {
        count(fixture.home + "/" + folder);
        for (const auto& entry : fs::recursive_directory_iterator(fixture.home + "/" + folder)) count(entry.path());
    }
    if (!all) return bytes;
    for (const auto& folder : folders) {
        for (const auto& entry : fs::recursive_directory_iterator(fixture.home + "/" + folder)) {
            const FileIdentity identity = lstatIdentity(entry.path());
            if (identity.isHardLinked() && linksMet[identity.inode] < identity.linkCount &&
                inodes.erase(identity.inode)) {
                bytes -= identity.allocated;
            }
        }
    }
    return bytes;
}

// Scanned and planned as the app does: the plan of a project alone estimates only the project's
// own files, the plan of the store and the project together both whole, as du -c counts them.
TEST(ExecutionEngineHardLinks, APlanEstimatesWhatRemovingItFrees) {
    EngineFixture fixture;
    makePnpmHome(fixture);
    const ScanContext context = testing::makeContext(fixture.home);
    const auto results = testing::scanResults(
        {testing::folderSource("developmentCaches", {std::string("~/") + storeRel, std::string("~/") + projectRel},
                               {trash, permanent})},
        context);
    const auto candidates = results.current();
    ASSERT_EQ(candidates.size(), 2u);
    const DeletionPlanner planner{context.protection, permanent};
    const auto planned = [&](const std::vector<std::string>& rels) {
        std::set<CandidateID> chosen;
        for (const auto& rel : rels) chosen.insert(CandidateID{"path:" + fixture.home + "/" + rel});
        return planner.makePlan(chosen, candidates, fixture.now);
    };
    const auto project = planned({projectRel});
    ASSERT_EQ(project.items.size(), 1u);
    EXPECT_EQ(project.estimatedBytes.bytes, allocatedBelow(fixture, {projectRel}, true));
    EXPECT_LT(project.estimatedBytes.bytes, allocatedBelow(fixture, {projectRel}, false));
    const auto both = planned({storeRel, projectRel});
    ASSERT_EQ(both.items.size(), 2u);
    EXPECT_EQ(both.estimatedBytes.bytes, allocatedBelow(fixture, {storeRel, projectRel}, false));
    EXPECT_EQ(both.estimatedBytes.bytes, allocatedBelow(fixture, {storeRel, projectRel}, true));
}

}  // namespace
}  // namespace qm
