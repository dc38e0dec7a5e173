/*
 * Checks how runner folders are found, how the active version is read from their deps files, and
 * which leftovers are then offered or merely shown. The version tests call the static reader
 * directly, while the others fill a temporary home, scan it and inspect the collected candidates.
 * The two parts meet in the externals tests, where the version read and the target of the
 * externals link together decide what counts as active. An unknown version does not hide old
 * folders but holds them back from selection.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/providers/runner/ActionsRunnerProvider.h"
#include "core/scan/ProviderRegistry.h"
#include "support/FixtureTree.h"
#include "support/Thrown.h"
#include "tests/core/providers/ProviderEvents.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using Strings = std::vector<std::string>;

// Shared setup: a temporary home, the scope and processes of the scan, and the inherited collector
// of candidates. The context is built at the moment of scanning, so scope and processes have to be
// filled in before that.
struct RunnerRun : testing::ProviderEvents {
    testing::FixtureTree tree;
    ScanScope scope;
    std::vector<RunningProcess> processes;

    RunnerRun() { tree.folder("home"); }
    std::string home() const { return tree.path("home").string(); }
    std::string path(const std::string& rel) const { return tree.path(rel).string(); }
    // A runner folder with its markers and, when given, the listener's deps file.
    void runner(const std::string& rel, const std::string& listenerDeps = "") {
        tree.file(rel + "/run.sh", "#!/bin/sh\n");
        tree.folder(rel + "/bin");
        // Without deps text no file is written, which is how a test gets a runner whose version is
        // unknown.
        if (!listenerDeps.empty()) tree.file(rel + "/bin/Runner.Listener.deps.json", listenerDeps);
    }
    ScanContext context() const {
        ScanContextFields fields = testing::contextFields(home(), scope, processes);
        // Replaces the protection with one made from a default profile, so these tests do not
        // depend on the rules that the shared context fields would bring. It has to happen before
        // the fields are moved into the context.
        fields.protection = ProtectionEngine(ProtectionProfile{}, {}, home());
        return ScanContext(std::move(fields));
    }
    void scan() { ActionsRunnerProvider().scan(context(), emit()); }
    // Gives the English names in the order of arrival, so a test can compare both what was offered
    // and its sequence.
    Strings names() const {
        Strings result;
        for (const auto& candidate : candidates) result.push_back(candidate.name.english);
        return result;
    }
};

// Has the shape of a deps file, but what matters to the reader is the text "Runner.Listener/"
// followed by a version in three parts.
const std::string deps2311 = R"({"targets":{"x":{"Runner.Listener/2.311.0":{}}}})";

TEST(ActionsRunnerProviderTest, DescriptorIsTheRegistrysEntry) {
    EXPECT_EQ(ActionsRunnerProvider().descriptor(), ProviderRegistry::descriptor("actionsRunner"));
}

// Every runner here gets a staged update, because a runner without leftovers would give no
// candidate and finding it would go unnoticed.
TEST(ActionsRunnerProviderTest, RunnerFoldersAreFoundByNameOrMarkersOneLevelDown) {
    RunnerRun run;
    // Found by its name in spite of the capitals; the next one is found with underscores and extra
    // text around the name. Neither has a bin/Runner.Listener file.
    run.runner("home/Actions-Runner");
    run.tree.file("home/Actions-Runner/_work/_update/staged", 10);
    run.runner("home/ci_actions_runner_2");
    run.tree.file("home/ci_actions_runner_2/_work/_update/staged", 10);
    run.runner("home/runner-a");
    // The name "runner-a" is not enough, so this file joins run.sh as a marker. The folder
    // runner-b has the same file but no run.sh and is not found.
    run.tree.file("home/runner-a/bin/Runner.Listener", "");
    run.tree.file("home/runner-a/_work/_update/staged", 10);
    run.tree.folder("home/runner-b/bin");
    run.tree.file("home/runner-b/bin/Runner.Listener", "");
    run.tree.file("home/runner-b/_work/_update/staged", 10);
    // Points to a runner that is found anyway. If links were followed, its update folder would
    // appear a second time under the link's path.
    run.tree.symlink("home/linked-actions-runner", "Actions-Runner");
    // Has a fitting name but lies two levels below the home folder, one too deep to be found.
    run.runner("home/deep/actions-runner");
    run.tree.file("home/deep/actions-runner/_work/_update/staged", 10);
    // Both roots mean the home folder, written in two ways. The expected list has each runner
    // once, so repeated roots do not repeat candidates.
    run.scope.projectRoots = {"~", run.home()};
    run.scan();
    EXPECT_EQ(run.locations(),
              (Strings{run.path("home/Actions-Runner/_work/_update"),
                       run.path("home/ci_actions_runner_2/_work/_update"), run.path("home/runner-a/_work/_update")}));
}

// The listener's file is tried first and the worker's only when the first gives no version. Empty
// text in a case stands for a file that is not there.
TEST(ActionsRunnerProviderTest, ActiveVersionComesFromTheFirstMatchingDepsFile) {
    struct Case {
        std::string listener;
        std::string worker;
        std::optional<std::string> version;
    };
    // The first case has both versions, and the listener's 2.311.0 wins. A version needs three
    // parts, so "2.311" gives nothing, and the name must match in case. In the fifth case the
    // reader passes over the incomplete "2.311" and goes on to 2.5.10 in the same file, leaving
    // off the final dot. In the last, bytes that are not valid UTF-8 rule out the whole listener
    // file, so the worker's 2.1.0 is used.
    const std::vector<Case> cases{
        {deps2311, "Runner.Worker/2.400.0", "2.311.0"},
        {"Runner.Listener/2.311", "", std::nullopt},
        {"runner.listener/2.311.0", "", std::nullopt},
        {"", "\"Runner.Worker/2.312.0\"", "2.312.0"},
        {"Runner.Listener/2.311 and Runner.Worker/2.5.10.", "", "2.5.10"},
        {"\xff\xfe Runner.Listener/2.311.0", "Runner.Worker/2.1.0", "2.1.0"},
    };
    for (const auto& test : cases) {
        testing::FixtureTree tree;
        if (!test.listener.empty()) tree.file("r/bin/Runner.Listener.deps.json", test.listener);
        if (!test.worker.empty()) tree.file("r/bin/Runner.Worker.deps.json", test.worker);
        tree.folder("r/bin");
        EXPECT_EQ(ActionsRunnerProvider::activeVersion(tree.path("r").string()), test.version) << test.listener;
    }
}

// Reading the deps files never follows a link, never waits on a pipe and never loads a huge file.
TEST(ActionsRunnerProviderTest, UnsuitableDepsFilesAreSkipped) {
    testing::FixtureTree tree;
    // Opening a pipe for reading in the ordinary way blocks until a writer appears, so a careless
    // reader would hang the test here instead of failing it.
    tree.fifo("pipe/bin/Runner.Listener.deps.json");
    // Reading this device never reaches an end, so following the link without a bound would not
    // finish.
    tree.symlink("zero/bin/Runner.Listener.deps.json", "/dev/zero");
    tree.file("linked-target/deps.json", deps2311);
    tree.symlink("linked/bin/Runner.Listener.deps.json", tree.path("linked-target/deps.json"));
    tree.file("huge/bin/Runner.Listener.deps.json", deps2311);
    // Stretches the file to one byte over the limit. Its beginning still holds a readable version,
    // so the size is the only reason to refuse it.
    ASSERT_EQ(::truncate(tree.path("huge/bin/Runner.Listener.deps.json").c_str(),
                         static_cast<off_t>(ActionsRunnerProvider::largestVersionFile + 1)),
              0);
    tree.file("linked-bin-target/Runner.Listener.deps.json", deps2311);
    tree.folder("linked-bin");
    // Here the file is a regular one and the folder above it is the link, which shows that the
    // check covers the bin folder as well as the last component.
    tree.symlink("linked-bin/bin", tree.path("linked-bin-target"));
    for (const char* runner : {"pipe", "zero", "linked", "huge", "linked-bin"}) {
        EXPECT_EQ(ActionsRunnerProvider::activeVersion(tree.path(runner).string()), std::nullopt) << runner;
    }
    // The worker's file is still tried after an unsuitable listener file.
    tree.file("pipe/bin/Runner.Worker.deps.json", "Runner.Worker/2.9.1");
    EXPECT_EQ(ActionsRunnerProvider::activeVersion(tree.path("pipe").string()), "2.9.1");
}

// Two versions count as active at once: 2.312.0 from the deps file and 2.311.0 from the externals
// link. Only what matches neither is offered as old.
TEST(ActionsRunnerProviderTest, OldExternalsAreOfferedAndActiveOnesOnlyShown) {
    RunnerRun run;
    run.runner("home/actions-runner", R"({"Runner.Listener/2.312.0":1})");
    run.tree.file("home/actions-runner/externals.2.310.0/node/bin", 10);
    run.tree.file("home/actions-runner/externals.2.311.0/node/bin", 10);
    // Versions are compared as text, so 2.311.00 is not the linked 2.311.0 and counts as old.
    run.tree.file("home/actions-runner/externals.2.311.00/node/bin", 10);
    run.tree.file("home/actions-runner/externals.2.312.0/node/bin", 10);
    // A plain file with a fitting name is ignored; only folders are taken as externals.
    run.tree.file("home/actions-runner/externals.2.309.0", "a file");
    // The target is outside the runner and ends in a slash. Its last component still gives
    // 2.311.0, and the evidence shows the target just as it is written.
    run.tree.symlink("home/actions-runner/externals", "/opt/runners/a/externals.2.311.0/");
    // The update entry is reported even when it is a plain file, unlike the externals above.
    run.tree.file("home/actions-runner/_work/_update", "a plain file");
    run.scan();
    EXPECT_EQ(run.names(), (Strings{"Old externals 2.310.0", "Externals 2.311.0 (active)", "Old externals 2.311.00",
                                    "Externals 2.312.0 (active)", "Update staging (_work/_update)"}));
    const Candidate& old = run.candidates[0];
    EXPECT_TRUE(old.isSelectable());
    EXPECT_EQ(old.group, "actions-runner");
    EXPECT_EQ(old.priority, Priority::checkDependencies);
    EXPECT_EQ(old.consequence.english,
              "Nothing for the current runner; you lose the ability to roll back to 2.310.0 without re-downloading.");
    Strings evidence;
    for (const auto& line : old.evidence) evidence.push_back(line.title.english);
    EXPECT_EQ(evidence,
              (Strings{"Active runner version 2.312.0", "externals is a symlink to /opt/runners/a/externals.2.311.0/",
                       "Versioned externals not referenced by the active runner"}));
    // High because the active version is known. The same line has low confidence in the next test,
    // where it is not.
    EXPECT_EQ(old.evidence[2].confidence, Confidence::high);
    EXPECT_EQ(old.owners().size(), 1U);
    const Candidate& active = run.candidates[1];
    // An active folder is listed for information: it is protected, has no deletion method and
    // cannot be selected.
    EXPECT_EQ(active.itemClass, ItemClass::protected_);
    EXPECT_TRUE(active.availableMethods.empty());
    EXPECT_FALSE(active.isSelectable());
    EXPECT_EQ(run.candidates[4].owners().size(), 2U);
}

// Without a deps file the link is the only sign of what is in use. The linked folder still counts
// as active, while the other one is shown but cannot be selected.
TEST(ActionsRunnerProviderTest, UnknownVersionHoldsOldExternalsBackAndNamesTheOnlineListener) {
    RunnerRun run;
    run.runner("home/actions-runner");
    const std::string root = run.path("home/actions-runner");
    run.tree.file("home/actions-runner/externals.2.310.0/staged", 10);
    run.tree.file("home/actions-runner/externals.2.311.0/staged", 10);
    run.tree.symlink("home/actions-runner/externals", "externals.2.311.0");
    run.tree.file("home/actions-runner/_work/_update/staged", 10);
    // Only the first two processes run from this runner's bin folder. The third has the right name
    // but another path, and the last has no path at all, so neither counts, although their pids
    // are lower. Of the two that match, the text names 455, which is the lower pid and not the
    // first in the list.
    run.processes = {testing::process(812, "Runner.Listener", root + "/bin/Runner.Listener"),
                     testing::process(455, "Runner.Listener", root + "/bin/Runner.Listener"),
                     testing::process(300, "Runner.Listener", "/elsewhere/bin/Runner.Listener"),
                     testing::process(200, "Runner.Listener")};
    run.scan();
    ASSERT_EQ(run.names(),
              (Strings{"Old externals 2.310.0", "Externals 2.311.0 (active)", "Update staging (_work/_update)"}));
    const Candidate& old = run.candidates[0];
    EXPECT_FALSE(old.isSelectable());
    EXPECT_EQ(old.evidence.at(0).title.english, "Active runner version could not be determined");
    EXPECT_EQ(old.evidence.at(2).confidence, Confidence::low);
    Strings uncertainty;
    for (const auto& line : old.uncertainty()) uncertainty.push_back(line.english);
    EXPECT_EQ(uncertainty.at(0), "The active version is unknown, so this may still be in use.");
    EXPECT_EQ(uncertainty.at(1),
              "The runner is online (Runner.Listener pid 455); it keeps working, but a job may start at any time.");
    // Searches the whole list, because the position of this restriction among the others is not
    // part of what is tested.
    EXPECT_TRUE(std::ranges::find(old.restrictions(), Restriction{Restriction::ManualReview{
                                                          L::core::actionsRunner::externalsOldRestriction()}}) !=
                old.restrictions().end());
    // Being linked settles the matter for the active folder, so neither the unknown version nor
    // the running listener adds a doubt to it.
    EXPECT_TRUE(run.candidates[1].uncertainty().empty());
}

// An exclusion is honoured at two levels: for the whole runner, which then gives no candidates,
// and for its bin folder alone.
TEST(ActionsRunnerProviderTest, ExcludedFoldersAreNotRead) {
    RunnerRun whole;
    whole.runner("home/actions-runner", deps2311);
    whole.tree.file("home/actions-runner/externals.2.310.0/staged", 10);
    whole.tree.file("home/actions-runner/_work/_update/staged", 10);
    whole.scope.excludedPaths = {"~/actions-runner"};
    whole.scan();
    EXPECT_TRUE(whole.candidates.empty());

    // With its bin folder excluded the version files are not read, so the version is unknown.
    RunnerRun bin;
    // The deps file does exist and names 2.311.0, so an unknown version below can only come from
    // the exclusion.
    bin.runner("home/actions-runner", deps2311);
    bin.tree.file("home/actions-runner/externals.2.310.0/staged", 10);
    bin.scope.excludedPaths = {"~/actions-runner/bin"};
    bin.scan();
    // The runner itself is still recognised and its old externals are still listed. Stopping here
    // on another count also protects the index that follows.
    ASSERT_EQ(bin.candidates.size(), 1U);
    EXPECT_EQ(bin.candidates[0].evidence.at(0).title.english, "Active runner version could not be determined");
}

// The runner has a staged update that would be offered in a normal scan, so an empty result means
// that cancelling took effect before anything was emitted.
TEST(ActionsRunnerProviderTest, CancellationStopsBeforeTheRunnerIsRead) {
    RunnerRun run;
    run.runner("home/actions-runner", deps2311);
    run.tree.file("home/actions-runner/_work/_update/staged", 10);
    const ScanContext context = run.context();
    context.control->cancel();
    // Calls the provider directly because scan() would build a new context, which would not be the
    // cancelled one.
    testing::thrown<CancellationError>([&] { ActionsRunnerProvider().scan(context, run.emit()); });
    EXPECT_TRUE(run.candidates.empty());
}

}  // namespace
}  // namespace qm
