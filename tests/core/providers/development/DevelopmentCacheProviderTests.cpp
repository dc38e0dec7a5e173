/*
 * Runs the development cache provider against a temporary home folder and checks which candidates
 * it emits. Each test creates files in the fixture tree, optionally sets the running processes,
 * and then scans; the candidates are collected through the emit callback and looked up by path.
 * Two sources are covered: a fixed table of shared cache folders, reported in table order, and old
 * npm log files, where the three newest are kept. Running processes alter the result in different
 * ways, and a cancelled scan must end with an exception.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/providers/development/DevelopmentCacheProvider.h"
#include "core/scan/ProviderRegistry.h"
#include "support/FixtureTree.h"
#include "support/Thrown.h"
#include "tests/core/providers/ProviderEvents.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using Strings = std::vector<std::string>;
using namespace std::chrono_literals;
namespace dev = L::core::dev;

// Shared setup for one scan. Files and processes have to be in place before scan() or context() is
// called, because the context is built from them at that moment.
struct DevelopmentRun : testing::ProviderEvents {
    testing::FixtureTree tree;
    std::vector<RunningProcess> processes;

    std::string home() const { return tree.path("home").string(); }

    // The home folder exists from the start, so a test that adds nothing scans an empty home and
    // not a missing one.
    DevelopmentRun() { tree.folder("home"); }

    ScanContext context() const { return testing::makeContext(home(), {}, processes); }
    // Takes a ready context so that a test can act on its control object before the provider runs.
    // The overload below builds a new context for each call.
    void scan(const ScanContext& context) { DevelopmentCacheProvider().scan(context, emit()); }
    void scan() { scan(context()); }
    // The argument must begin with a slash, as it is appended directly to the home path.
    const Candidate& in(const std::string& rest) const { return at(home() + rest); }
};

TEST(DevelopmentCacheProviderTest, DescriptorAndTable) {
    EXPECT_EQ(DevelopmentCacheProvider().descriptor(), ProviderRegistry::descriptor("developmentCaches"));
    const auto& table = DevelopmentCacheProvider::knownCaches();
    // Fatal, because entries 4 and 7 are read by index below. Adding or moving an entry means
    // adjusting these positions as well.
    ASSERT_EQ(table.size(), 15u);
    EXPECT_EQ(&table, &DevelopmentCacheProvider::knownCaches());
    Strings buildOutput;
    for (const auto& cache : table) {
        // Collects the build-output entries in table order. Just two of the fifteen have this
        // role, so a further one has to be added to the expected list deliberately.
        if (DevelopmentCacheProvider::contentRole(cache) == ContentRole::buildOutput) buildOutput.push_back(cache.path);
    }
    EXPECT_EQ(buildOutput, (Strings{"~/Library/Caches/Nuitka", "~/Library/Caches/go-build"}));
    EXPECT_EQ(table[4].owner, LocalizedMessage::verbatim("Playwright"));
    EXPECT_EQ(table[7].itemClass, ItemClass::recreatable);
}

TEST(DevelopmentCacheProviderTest, AnEmptyHomeGivesNothing) {
    DevelopmentRun run;
    run.scan();
    EXPECT_TRUE(run.candidates.empty());
}

TEST(DevelopmentCacheProviderTest, PresentCachesInTableOrderWithTheirDescription) {
    DevelopmentRun run;
    // This folder is created first but reported second, since the result follows the table and not
    // the order of creation.
    run.tree.file("home/Library/Caches/go-build/00/a-d", 100);
    run.tree.file("home/.cache/uv/archive-v0/abc/module.py", 100);
    run.tree.file("home/Library/pnpm/store", 10);  // a file where a folder belongs: the factory decides
    run.scan();
    EXPECT_EQ(run.locations(), (Strings{run.home() + "/.cache/uv", run.home() + "/Library/Caches/go-build",
                                        run.home() + "/Library/pnpm/store"}));
    const Candidate& uv = run.in("/.cache/uv");
    EXPECT_EQ(uv.group, "Shared caches");
    EXPECT_EQ(uv.name, dev::cacheUvName());
    EXPECT_EQ(uv.owner(), dev::ownerPythonUv());
    EXPECT_EQ(uv.itemClass, ItemClass::reviewFirst);
    EXPECT_EQ(uv.priority, Priority::checkDependencies);
    // The summary joins the entry's own text and a sentence about downloading or rebuilding, with
    // one space between them.
    EXPECT_EQ(uv.summary.english, dev::cacheUvSummary().english + " It may be downloaded or rebuilt again.");
    EXPECT_EQ(uv.recreatability, (Recreatability{Recreatability::Redownload{dev::cacheUvRecreate()}}));
    EXPECT_EQ(
        uv.evidence,
        (std::vector<Evidence>{
            {dev::evidenceVerifiedCache(), std::nullopt, {EvidenceSource::Rule{}}, Confidence::high, RuleID("C1")}}));
    EXPECT_EQ(uv.uncertainty(), (std::vector<LocalizedMessage>{dev::cacheUncertainty()}));
    EXPECT_EQ(uv.availableMethods,
              (std::vector<DeletionMethod>{{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}}));
    EXPECT_TRUE(uv.restrictions().empty());
    // The content role differs between the two caches: the first holds a dependency tree, the
    // second build output. The second is also classed as recreatable, where the first asks for
    // review.
    EXPECT_EQ(uv.inspection()->role, ContentRole::dependencyTree);
    EXPECT_EQ(run.in("/Library/Caches/go-build").inspection()->role, ContentRole::buildOutput);
    EXPECT_EQ(run.in("/Library/Caches/go-build").itemClass, ItemClass::recreatable);
}

TEST(DevelopmentCacheProviderTest, AProcessRunningInsideHoldsTheFolderBackAndHidesTheOwnerEvidence) {
    DevelopmentRun run;
    run.tree.file("home/.npm/_npx/abc/node_modules/.bin/tool", 10);
    const std::string tool = run.home() + "/.npm/_npx/abc/node_modules/.bin/tool";
    // One process runs from outside the folder and two run the same executable inside it. The
    // inside match wins: there is one process line, with the executable's path as detail, and none
    // for node.
    run.processes = {testing::process(300, "node", "/usr/bin/node"), testing::process(200, "tool", tool),
                     testing::process(201, "other", tool)};
    run.scan();
    const Candidate& npx = run.in("/.npm/_npx");
    ASSERT_EQ(npx.evidence.size(), 2u);
    EXPECT_EQ(npx.evidence[1], (Evidence{dev::evidenceProcessRunningFromFolder(),
                                         LocalizedMessage::verbatim(tool),
                                         {EvidenceSource::Process{}},
                                         Confidence::high,
                                         std::nullopt}));
    // The restriction names pid 200 and not 201, so one process stands for both. Unlike the owner
    // case in the next test, it makes the candidate unselectable.
    ASSERT_FALSE(npx.restrictions().empty());
    EXPECT_EQ(npx.restrictions()[0].message().english,
              "tool (pid 200) is running from inside this folder. Finish or stop it first.");
    EXPECT_FALSE(npx.isSelectable());
}

TEST(DevelopmentCacheProviderTest, ARunningOwnerOfTheSameUserIsEvidenceOnly) {
    DevelopmentRun run;
    run.tree.file("home/.cache/uv/x", 10);
    run.tree.file("home/Library/Caches/pip/x", 10);
    run.tree.file("home/Library/Caches/Homebrew/downloads/x", 10);
    RunningProcess foreign = testing::process(90, "python3", "/usr/bin/python3");
    // Gives this process a different user id from the other two, so the list mixes the user's own
    // processes with a foreign one.
    foreign.uid += 1;
    run.processes = {testing::process(120, "python3", "/usr/bin/python3"), testing::process(110, "python3"), foreign};
    run.scan();
    const Candidate& uv = run.in("/.cache/uv");
    // Three processes named python3 are in the list, yet there is one owner line after the rule
    // line. Its confidence is medium, as a matching name does not show that the folder is in use.
    ASSERT_EQ(uv.evidence.size(), 2u);
    EXPECT_EQ(uv.evidence[1], (Evidence{dev::evidenceOwnerRunning("python3"),
                                        std::nullopt,
                                        {EvidenceSource::Process{}},
                                        Confidence::medium,
                                        std::nullopt}));
    EXPECT_EQ(uv.evidence[1].title.english, "python3 is running");
    // The factory's soft restriction for the owner, with the owner's action; still selectable.
    ASSERT_FALSE(uv.restrictions().empty());
    EXPECT_TRUE(std::holds_alternative<Restriction::RunningProcess>(uv.restrictions()[0].value));
    EXPECT_TRUE(uv.isSelectable());
    EXPECT_EQ(run.in("/Library/Caches/pip").evidence[1].title.english, "python3 is running");
    // Running python3 says nothing about this cache, so none of its evidence may come from a
    // process.
    for (const auto& line : run.in("/Library/Caches/Homebrew/downloads").evidence) {
        EXPECT_NE(line.source, (EvidenceSource{EvidenceSource::Process{}}));
    }
}

TEST(DevelopmentCacheProviderTest, OldNpmLogsBeyondTheThreeNewest) {
    // Times are minutes after a fixed instant, which makes the order independent of the clock and
    // of how fast the files are written.
    const auto at = [](int minutes) { return std::chrono::system_clock::time_point(1'700'000'000s + minutes * 60s); };
    DevelopmentRun run;
    run.tree.file("home/.npm/_logs/a-debug-0.log", 10, at(5));
    run.tree.file("home/.npm/_logs/b-debug-0.log", 10, at(1));
    run.tree.file("home/.npm/_logs/c-debug-0.log", 10, at(4));
    run.tree.file("home/.npm/_logs/d-debug-0.log", 10, at(2));
    run.tree.file("home/.npm/_logs/e-debug-0.log", 10, at(2));
    run.tree.file("home/.npm/_logs/f-debug-0.log", 10, at(9));
    // Neither the folder nor the link may take one of the three kept places. The link is dated
    // minute 20, later than any of the logs; if it counted, it would be kept with f and a, and c
    // would wrongly be offered.
    run.tree.folder("home/.npm/_logs/z-folder");
    run.tree.symlink("home/.npm/_logs/y-link.log", "a-debug-0.log");
    run.tree.setModificationTime("home/.npm/_logs/y-link.log", at(20));
    run.scan();
    // Newest first: f, a, c are kept; d and e (same time, path order), then b are offered.
    const std::string logs = run.home() + "/.npm/_logs/";
    EXPECT_EQ(run.locations(), (Strings{logs + "d-debug-0.log", logs + "e-debug-0.log", logs + "b-debug-0.log"}));
    const Candidate& log = run.candidates[0];
    EXPECT_EQ(log.name.english, "npm debug log (d-debug-0.log)");
    EXPECT_EQ(log.itemClass, ItemClass::recreatable);
    // Logs are rebuilt automatically, while the cache tested above has to be downloaded again.
    // They also carry a rule of their own, C3.
    EXPECT_EQ(log.recreatability, (Recreatability{Recreatability::Automatic{dev::npmLogRecreate()}}));
    EXPECT_EQ(log.evidence[0].ruleID, RuleID("C3"));
    EXPECT_TRUE(log.uncertainty().empty());
    EXPECT_EQ(log.inspection()->role, ContentRole::generic);

    DevelopmentRun busy;
    // Six logs would normally leave three on offer, so an empty result shows that the running
    // process held them back.
    for (int index = 0; index < 6; ++index) busy.tree.file("home/.npm/_logs/" + std::to_string(index) + ".log", 1);
    // The upper-case name shows that letter case is ignored when the process is matched.
    busy.processes = {testing::process(50, "NPM", "/usr/local/bin/npm")};
    busy.scan();
    EXPECT_TRUE(busy.candidates.empty());
    // A matching name whose executable cannot be read does not hold the logs back.
    busy.processes = {testing::process(50, "npm")};
    busy.scan();
    // The same six files minus the three kept. The first scan added nothing, so the whole count
    // comes from this one.
    EXPECT_EQ(busy.candidates.size(), 3u);
}

TEST(DevelopmentCacheProviderTest, CancellingEndsTheScanBeforeAnExistingCache) {
    DevelopmentRun run;
    run.tree.file("home/.cargo/registry/cache/x.crate", 10);
    // Kept in a variable because cancelling must reach the control object that the scan receives;
    // the scan() overload without arguments would build another context.
    const ScanContext context = run.context();
    context.control->cancel();
    testing::thrown<CancellationError>([&] { run.scan(context); });
    // The cache folder exists and would otherwise be reported, so an empty list shows that the
    // scan stopped before emitting it.
    EXPECT_TRUE(run.candidates.empty());
}

}  // namespace
}  // namespace qm
