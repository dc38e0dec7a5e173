/*
 * Checks that a folder measured in passing, during the walk of a folder above it, gives the same
 * result as a walk of its own. A test double asks for node_modules folders and records what the
 * walk keeps or passes over. The fixture builds a small projects tree, runs both walks with the
 * same options, exclusions and policy for the folder, and the tests compare the two results as
 * text. Two tests do their walks through an unprivileged child, because they depend on folders
 * that cannot be read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/fs/FileIdentityReading.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/SubtreeMeasuring.h"
#include "core/model/Json.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/protection/ProtectionEngine.h"
#include "support/FixtureTree.h"
#include "support/UnprivilegedChild.h"

namespace qm {
namespace {

using testing::FixtureTree;

// Asks for every folder named "node_modules" with the policy of a dependency tree, and keeps what
// the walk hands over.
class NodeModulesRequests final : public SubtreeMeasuring {
public:
    NodeModulesRequests(std::string home, MeasureOptions options, std::vector<std::string> excluding)
        : home_(std::move(home)), options_(options), excluding_(std::move(excluding)) {}

    // Returning nothing leaves a folder to the plain walk alone. The match is on the exact name,
    // so the node_modules nested below "right" would get a request as well if the walk asked about
    // it.
    std::optional<Request> request(const std::string& path, std::string_view name, const FileIdentity&) const override {
        if (name != "node_modules") return std::nullopt;
        return Request{policy(path), options_, excluding_};
    }
    // The lock lets calls arrive from several walking threads. If a path came twice, emplace would
    // hold on to the first result.
    void keep(const std::string& path, const FileIdentity& identity, MeasurementResult result) const override {
        const std::lock_guard lock(mutex_);
        kept.emplace(path, std::make_pair(identity, std::move(result)));
    }
    void pass(const std::string& path) const override {
        const std::lock_guard lock(mutex_);
        passed.push_back(path);
    }

    // The engine is gone when this returns, so the policy has to stand on its own for as long as
    // the walk uses it. The walk in passing and the folder's own walk both get their policy here,
    // which keeps their judgements comparable.
    std::shared_ptr<const EntryJudging> policy(const std::string& path) const {
        const ProtectionEngine engine(MusicProductionProfile::profile(home_), {}, home_);
        return std::make_shared<DescendantPolicy>(engine.descendantPolicy(path, ContentRole::dependencyTree, {}));
    }

    // Mutable because the interface's callbacks are const. These two are read without the lock, so
    // only once the walk has returned.
    mutable std::map<std::string, std::pair<FileIdentity, MeasurementResult>> kept;
    mutable std::vector<std::string> passed;

private:
    std::string home_;
    MeasureOptions options_;
    std::vector<std::string> excluding_;
    mutable std::mutex mutex_;
};

// Everything a caller reads of a result but its time.
std::string text(MeasurementResult result) {
    // Two walks end at different moments, so the time would make equal results look different. The
    // parameter is a copy, and the caller's result keeps its time.
    result.inspection.inspectedAt = {};
    const json::Encoder encoder = json::Encoder::plain();
    std::ostringstream out;
    out << encoder.text(result.size) << "\n"
        << encoder.text(result.inspection) << "\n"
        << encoder.text(result.deniedPaths) << "\n"
        << encoder.text(result.matchedPaths) << " " << result.matchedCount << " truncated=" << result.wasTruncated;
    // Printed only when present, so a result without root names differs from one with an empty
    // list.
    if (result.rootNames) out << "\nnames " << encoder.text(*result.rootNames);
    return out.str();
}

class MeasuredOnTheWay : public ::testing::Test {
protected:
    // Includes a symlink and a node_modules folder inside another one, so that the comparison
    // covers more than plain files.
    MeasuredOnTheWay() {
        tree.file("home/Projects/app/package.json", "{}");
        tree.file("home/Projects/app/index.js", 300);
        tree.file("home/Projects/app/node_modules/left/package.json", "{}");
        tree.file("home/Projects/app/node_modules/left/lib/main.js", 2000);
        tree.symlink("home/Projects/app/node_modules/.bin/left", "../left/lib/main.js");
        tree.file("home/Projects/app/node_modules/right/node_modules/inner/index.js", 700);
        tree.file("home/Projects/other/notes.txt", 50);
    }

    std::string path(const std::string& relative) const { return tree.path("home/" + relative).string(); }

    // The plain walk of the projects folder with the requests, and the folder's own walk.
    struct Walks {
        MeasurementResult plain;
        std::map<std::string, std::pair<FileIdentity, MeasurementResult>> kept;
        std::vector<std::string> passed;
        MeasurementResult own;
    };
    // The first list is kept out of the plain walk. The second goes into the request and the
    // folder's own walk. Passing different lists shows what happens when the two disagree.
    Walks walks(const MeasureOptions& options, const std::vector<std::string>& excluding,
                const std::vector<std::string>& requestExcluding) const {
        auto requests = std::make_shared<NodeModulesRequests>(path(""), options, requestExcluding);
        DirectoryMeasurer measuring;
        measuring.subtrees = requests;
        WalkJob job;
        Walks result{measuring.walk(path("Projects"), MeasureOptions::standard(), job, nullptr, excluding, false, {}),
                     {},
                     {},
                     {}};
        // Copied after the walk has returned, when no callback is still adding to them.
        result.kept = requests->kept;
        result.passed = requests->passed;
        const std::string folder = path("Projects/app/node_modules");
        // The temporary policy pointer lives until the end of this full expression, so the raw
        // pointer stays valid for the whole walk. This measurer has no subtrees set, so it
        // measures the folder directly.
        result.own =
            DirectoryMeasurer().walk(folder, options, job, requests->policy(folder).get(), requestExcluding, false, {});
        return result;
    }

    FixtureTree tree;
};

// The rows share one tree and their arrangements add up: the hard links of the second row are
// still there in the third and fourth.
TEST_F(MeasuredOnTheWay, AFolderMeasuredOnTheWayIsWhatItsOwnWalkGives) {
    MeasureOptions keepingNames = MeasureOptions::bounded();
    keepingNames.keepRootNames = true;
    const struct {
        const char* name;
        std::function<void(FixtureTree&)> arrange;
        std::vector<std::string> excluding;  // below the home
    } cases[] = {
        {"plain contents", [](FixtureTree&) {}, {}},
        {"hard links inside and across",
         [](FixtureTree& fixture) {
             fixture.hardLink("home/Projects/app/node_modules/left/copy.js",
                              "home/Projects/app/node_modules/left/lib/main.js");
             // One of the two names lies outside node_modules. The folder's own walk meets just
             // the inner one, while the plain walk meets both, and the results for the folder must
             // still agree.
             fixture.hardLink("home/Projects/app/node_modules/right/shared.js", "home/Projects/app/index.js");
         },
         {}},
        {"protected and reviewed entries",
         [](FixtureTree& fixture) {
             fixture.file("home/Projects/app/node_modules/left/.env", "TOKEN=1");
             fixture.file("home/Projects/app/node_modules/left/id_rsa", "key");
             fixture.file("home/Projects/app/node_modules/left/Song.als", 10);
             fixture.file("home/Projects/app/node_modules/left/bundle.zip", 10);
         },
         {}},
        {"an excluded folder inside", [](FixtureTree&) {}, {"Projects/app/node_modules/right"}},
    };
    for (const auto& walkCase : cases) {
        walkCase.arrange(tree);
        std::vector<std::string> excluding;
        for (const std::string& relative : walkCase.excluding) excluding.push_back(path(relative));
        const Walks found = walks(keepingNames, excluding, excluding);
        // Exactly one, although a second node_modules lies inside the first: the inner one is not
        // handed over separately. Being fatal, the check also guards the use of begin() below.
        ASSERT_EQ(found.kept.size(), 1u) << walkCase.name;
        const auto& [identity, kept] = found.kept.begin()->second;
        EXPECT_EQ(found.kept.begin()->first, path("Projects/app/node_modules")) << walkCase.name;
        EXPECT_EQ(text(kept), text(found.own)) << walkCase.name;
        EXPECT_TRUE(identity.matches(*lstatIdentityIfPresent(path("Projects/app/node_modules")))) << walkCase.name;
        // The walk's own result does not change for what it measures on its way.
        WalkJob job;
        // The reference walk has no requests, so a difference would mean that measuring in passing
        // had disturbed the outer result.
        EXPECT_EQ(text(found.plain), text(DirectoryMeasurer().walk(path("Projects"), MeasureOptions::standard(), job,
                                                                   nullptr, excluding, false, {})))
            << walkCase.name;
    }
    // Equal texts would prove little about the policy if it had judged nothing. The files added by
    // the third row are still in the tree here.
    const ContentInspection judged = walks(keepingNames, {}, {}).own.inspection;
    EXPECT_GT(judged.protectedCount + judged.reviewCount, 0) << "the fixture has entries the policy judges";
}

TEST_F(MeasuredOnTheWay, NothingIsHandedOverThatItsOwnWalkWouldMakeOtherwise) {
    MeasureOptions budget = MeasureOptions::bounded();
    // The folder holds ten entries at all depths, so a budget of three runs out before its own
    // walk could finish.
    budget.maxEntries = 3;
    MeasureOptions shallow = MeasureOptions::bounded();
    shallow.maxDepth = 1;
    // This folder lies outside node_modules and would not change its contents, yet the differing
    // lists alone are enough for the walk to hand nothing over.
    const std::vector<std::string> elsewhere{path("Projects/other")};
    const struct {
        const char* name;
        Walks found;
    } cases[] = {
        {"beyond its own entry budget", walks(budget, {}, {})},
        {"with a depth limit of its own", walks(shallow, {}, {})},
        {"with other folders kept out", walks(MeasureOptions::bounded(), {}, elsewhere)},
    };
    for (const auto& row : cases) {
        EXPECT_TRUE(row.found.kept.empty()) << row.name;
        // Said, so that nobody waits for it until the walk ends.
        EXPECT_THAT(row.found.passed, ::testing::Contains(path("Projects/app/node_modules"))) << row.name;
    }
}

TEST_F(MeasuredOnTheWay, AFolderAskedForThatCannotBeReadIsPassed) {
    tree.chmod("home/Projects/app/node_modules", 0);
    // Root can read a folder whatever its mode, so the walk needs a user without privileges. The
    // outcome travels back as a string and is checked here.
    const auto outcome = testing::UnprivilegedChild().run([&] {
        const Walks found = walks(MeasureOptions::bounded(), {}, {});
        std::string said = "kept " + std::to_string(found.kept.size()) + ", passed";
        for (const std::string& passed : found.passed) said += " " + passed;
        return said;
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, "kept 0, passed " + path("Projects/app/node_modules"));
}

TEST_F(MeasuredOnTheWay, ADeniedFolderInsideCountsAsInItsOwnWalk) {
    tree.file("home/Projects/app/node_modules/closed/secret", 5);
    // Mode 0700 shuts out everyone but the owner and root.
    tree.chmod("home/Projects/app/node_modules/closed", 0700);
    const auto outcome = testing::UnprivilegedChild().run([&] {
        const Walks found = walks(MeasureOptions::bounded(), {}, {});
        if (found.kept.size() != 1) return std::string("kept ") + std::to_string(found.kept.size());
        // Without a denial the comparison would pass without testing what it is meant to.
        if (found.own.size.deniedCount() != 1) return std::string("no denial met");
        // A mismatch returns the whole text, so that the failed comparison shows what was
        // measured.
        return text(found.kept.begin()->second.second) == text(found.own) ? std::string("same")
                                                                          : text(found.kept.begin()->second.second);
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, "same");
}

}  // namespace
}  // namespace qm
