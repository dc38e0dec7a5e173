/*
 * Runs the default sources over a fixture home with fake tools and judges the scan by the events
 * it streams. SetUp() writes the files; scan() installs the fakes, runs the coordinator and
 * returns the drained events as one list. The test walks that list once to build a record per
 * source, then checks each record's order and counts, the closing summary against its own totals,
 * and finally the candidates against the home boundary and the protection rules.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/fs/SafePath.h"
#include "core/providers/DefaultProviders.h"
#include "core/scan/ProviderRegistry.h"
#include "core/system/ToolRunner.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "tests/core/providers/docker/DockerRecordedOutputs.h"
#include "tests/core/rules/RuleTestSupport.h"
#include "tests/core/scan/ScanTestSupport.h"
#include "tests/core/tooloutput/SimctlRecordings.h"

namespace qm {
namespace {

// A home as a developer who makes music keeps it: browser, development and project caches,
// simulators, a device backup, hidden tool folders, a Trash, downloads and a protected music
// library; with a recorded docker daemon and simulator tool as fake tools.
class WholeScanTest : public ::testing::Test {
protected:
    // The test framework calls this after the members are constructed and before the test body, so
    // the tree and its home folder already exist here.
    void SetUp() override {
        for (const char* file : {
                 "Library/Caches/Google/Chrome/Default/Cache/data_0",
                 "Library/Application Support/Google/Chrome/Default/Cache/Cache_Data/f_000001",
                 "Library/Caches/go-build/00/a-d",
                 ".cache/uv/archive-v0/abc/module.py",
                 ".npm/_cacache/index-v5/00/a",
                 "Projects/site/package.json",
                 "Projects/site/node_modules/left-pad/index.js",
                 "Projects/tool/Cargo.toml",
                 "Projects/tool/target/debug/tool",
                 "Library/Developer/CoreSimulator/Devices/AAAA-1111/data/Library/a.db",
                 "Library/Developer/Xcode/DerivedData/App-abc/Build/Products/a.o",
                 "Library/Application Support/MobileSync/Backup/00008030-0001/Info.plist",
                 ".nvm/.cache/bin/node-v20.11.1-darwin-arm64/bin/node",
                 ".nvm/versions/node/v20.11.1/bin/node",
                 ".maestro/maestro-iphonesimulator-driver-build/Build/ModuleCache.noindex/a.pcm",
                 ".cache/firebase/emulators/ui-v1.11.7.zip",
                 ".gradle/caches/modules-2/a.jar",
                 ".claude/projects/a.jsonl",
                 ".Trash/old report.txt",
                 "Downloads/Installer.dmg",
                 "Downloads/setup.pkg",
                 "Downloads/archive.zip",
                 "Movies/Holiday.fcpbundle/CurrentVersion.fcpevent",
                 "Music/Ableton/User Library/Presets/a.adv",
                 "Documents/letter.txt",
             }) {
            tree.file(std::string("home/") + file, 4096);
        }
        // Written apart from the loop because it needs program content instead of filler of a
        // given size, and the executable bit as well.
        const std::string selenium = "home/.cache/selenium/manager/0.4.15/selenium-manager";
        tree.file(selenium, testing::machOProgram);
        tree.chmod(selenium, 0755);
        tree.symlink("home/.config", "Documents");
        tree.folder("Applications/Xcode.app");
    }

    // The scope a user starts with, with the hidden-folder review on.
    ScanScope scope() const {
        ScanScope scope = ScanScope::defaultScope(home);
        scope.includeAdvancedReview = true;
        return scope;
    }

    // Both fakes are installed before the coordinator starts, because the sources may call the
    // tools as soon as the scan runs.
    std::vector<ScanEvent> scan() {
        docker.withExitCode(125)
            .replying({"info", "--format", "{{json .}}"}, testing::docker::info)
            .replying({"system", "df", "-v", "--format", "{{json .}}"}, testing::docker::systemDf)
            .replying({"ps", "-a", "--no-trunc", "--format", "{{json .}}"}, testing::docker::containerList)
            .replying({"inspect", "--format", "{{json .}}"}, testing::docker::containerDetails)
            .replying({"image", "inspect", "--format", "{{json .}}"}, testing::docker::imageDetails)
            .install();
        xcrun.withExitCode(1)
            .replying({"simctl", "list", "devices", "-j"}, withHome(testing::SimctlRecordings::devices))
            .replying({"simctl", "runtime", "list", "-j"}, testing::SimctlRecordings::runtimes)
            .install();
        ProviderRegistry::SourceTools tools;
        const ToolPath dockerPath{docker.path().string()};
        // The docker path is handed over as a callable, which captures it by value and so does not
        // depend on this function's locals; the simulator tool takes its paths directly.
        tools.docker = [dockerPath] { return dockerPath; };
        tools.simulator = {ToolPath{xcrun.path().string()}, tree.path("Applications/Xcode.app").string()};
        auto fields = testing::contextFields(home, scope());
        fields.tools = std::make_shared<ToolRunner>();
        auto coordinator = std::make_shared<ScanCoordinator>(ProviderRegistry::defaultProviders(tools), 2);
        auto stream = coordinator->start(ScanContext(std::move(fields)));
        // Reads the stream before waiting for the coordinator and keeps the events in the order
        // they arrived, which the position checks in the test rely on.
        auto events = testing::drain(*stream);
        coordinator->waitUntilFinished();
        return events;
    }

    // Takes the text by value, so the recording passed in stays unchanged.
    std::string withHome(std::string text) const {
        // The search resumes behind the inserted path, so a home path that itself contained HOME
        // would not be replaced again without end. With the home "/t/home", "HOME/a HOME/b" first
        // becomes "/t/home/a HOME/b"; the search goes on at 7 and finds the second one at 10.
        for (auto at = text.find("HOME"); at != std::string::npos; at = text.find("HOME", at + home.size())) {
            text.replace(at, 4, home);
        }
        return text;
    }

    // Must stay the first member: members are initialised in the order they are declared, and the
    // home and both fakes take their paths from the tree.
    testing::FixtureTree tree;
    std::string home = tree.folder("home").string();
    testing::FakeTool docker{tree.path("bin/docker")};
    testing::FakeTool xcrun{tree.path("bin/xcrun")};
};

// The sources that report no coverage record for this home: what they find is their whole report.
const std::set<std::string> withoutCoverage{"browserCaches", "developmentCaches", "projectEnvironments",
                                            "installers",    "finalCut",          "actionsRunner"};

// What the stream said of one source, in its order.
struct SourceEvents {
    // The positions are the event's index plus one, so 0 can stand for "not seen": a start at
    // index 0 is stored as 1.
    std::size_t started = 0;   // position of its Started event
    std::size_t finished = 0;  // position of its terminal event
    std::size_t lastOwn = 0;   // position of its last candidate or coverage record
    // No real count is -1, so a source that never sent ProviderFinished fails the comparison with
    // its candidates even when it found none.
    std::int64_t finishedCount = -1;
    std::int64_t candidates = 0;
    std::int64_t coverage = 0;
    std::vector<std::string> failures;
};

TEST_F(WholeScanTest, EverySourceRunsOnceReportsWhatItCoveredAndStaysInsideTheHome) {
    const auto events = scan();
    ASSERT_FALSE(events.empty());
    // An assertion that stops the test, because the summary is later taken from the last event
    // with std::get, which throws on another kind.
    ASSERT_TRUE(std::holds_alternative<ScanEvent::Finished>(events.back().value));

    std::map<std::string, SourceEvents> sources;
    std::vector<Candidate> candidates;
    std::size_t coverageCount = 0;
    for (std::size_t at = 0; at < events.size(); ++at) {
        const auto& value = events[at].value;
        if (const auto* started = std::get_if<ScanEvent::Started>(&value)) {
            // Indexing the map creates the record at the first event of a source, whichever kind
            // it is, so an unregistered source also leaves an entry and shows up in the comparison
            // of ids below.
            auto& source = sources[started->providerID.rawValue];
            EXPECT_EQ(source.started, 0u) << started->providerID.rawValue << " started twice";
            source.started = at + 1;
        } else if (const auto* candidate = std::get_if<ScanEvent::Candidate>(&value)) {
            auto& source = sources[candidate->candidate.providerID.rawValue];
            source.candidates += 1;
            source.lastOwn = at + 1;
            candidates.push_back(candidate->candidate);
        } else if (const auto* coverage = std::get_if<ScanEvent::Coverage>(&value)) {
            auto& source = sources[coverage->coverage.providerID.rawValue];
            source.coverage += 1;
            source.lastOwn = at + 1;
            coverageCount += 1;
        } else if (const auto* finished = std::get_if<ScanEvent::ProviderFinished>(&value)) {
            auto& source = sources[finished->providerID.rawValue];
            source.finished = at + 1;
            source.finishedCount = finished->candidateCount;
        } else if (const auto* failed = std::get_if<ScanEvent::ProviderFailed>(&value)) {
            sources[failed->providerID.rawValue].failures.push_back(failed->message);
            // A failure is a terminal event too, so it sets the position but leaves finishedCount
            // at -1.
            sources[failed->providerID.rawValue].finished = at + 1;
        } else {
            // Any kind not handled above ends up here, progress lines included, and passes only in
            // last place: of 10 events, only index 9.
            EXPECT_EQ(at + 1, events.size()) << "only the summary ends the stream";
        }
    }

    // Every registered source ran, in the order of the registry, each framed by its own events.
    std::set<std::string> registered;
    // Built without the fake tools, since only the ids are read from these sources.
    for (const auto& provider : ProviderRegistry::defaultProviders()) {
        registered.insert(provider->descriptor().id.rawValue);
    }
    std::set<std::string> seen;
    for (const auto& [id, source] : sources) seen.insert(id);
    // Both sets sort their ids, so this compares which sources sent events: a silent source and an
    // unregistered one both fail it.
    EXPECT_EQ(seen, registered);
    for (const auto& [id, source] : sources) {
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(source.failures.empty()) << id << ": " << source.failures.front();
        EXPECT_GT(source.started, 0u) << id;
        if (!withoutCoverage.contains(id)) {
            EXPECT_GT(source.coverage, 0) << id << " left no coverage record";
        }
        // A source that sent neither candidates nor coverage has 0 here, which no start position
        // could be below.
        if (source.lastOwn > 0) {
            EXPECT_LT(source.started, source.lastOwn) << id;
        }
        // Also proves that a terminal event came, since finished stays 0 without one. A start at
        // 1, a last candidate at 4 and an end at 6 pass both comparisons.
        EXPECT_LT(source.lastOwn, source.finished) << id;
        EXPECT_EQ(source.finishedCount, source.candidates) << id;
    }

    const auto& summary = std::get<ScanEvent::Finished>(events.back().value).summary;
    EXPECT_FALSE(summary.wasCancelled);
    EXPECT_TRUE(summary.failures.empty());
    // The summary must agree with the totals counted from the stream itself, so a record that
    // reached only one of the two is noticed.
    EXPECT_EQ(summary.coverage.size(), coverageCount);
    EXPECT_EQ(summary.candidateCount, static_cast<std::int64_t>(candidates.size()));

    // Nothing that may be removed lies outside the home or is protected. (A source may still name a
    // system location it cannot read, such as the root's Trash, as a row that cannot be selected.)
    const ScanContext context = testing::makeContext(home, scope());
    const SafePath homePath = SafePath::unchecked(home);
    for (const Candidate& candidate : candidates) {
        const auto& kind = candidate.kind.value;
        // Only these three kinds are held to the home boundary. A candidate of another kind skips
        // that check but still goes through the protection checks below if it can be selected.
        const bool atAPath = std::holds_alternative<CandidateKind::Path>(kind) ||
                             std::holds_alternative<CandidateKind::SimulatorDevice>(kind) ||
                             std::holds_alternative<CandidateKind::Information>(kind);
        if (atAPath && !SafePath::unchecked(candidate.location).isWithin(homePath)) {
            EXPECT_FALSE(candidate.isSelectable()) << candidate.location;
        }
        if (candidate.isSelectable()) {
            EXPECT_FALSE(context.protection.evaluate(candidate.location).isProtected) << candidate.location;
            // The check before this one covers the location itself, this one what lies beneath it:
            // a folder that is not protected may still contain a path that is.
            EXPECT_TRUE(context.protection.protectedPathsInside(candidate.location).empty()) << candidate.location;
        }
    }
    // With no candidates the loop above would check nothing and pass.
    EXPECT_FALSE(candidates.empty());
}

}  // namespace
}  // namespace qm
