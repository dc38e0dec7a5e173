/*
 * Checks the two guards a plug-in bundle passes before it is moved: the rules that place a path in
 * a plug-in zone and verify recorded evidence, and the recheck that looks at the bundle on disk
 * again. The fixture writes a bundle, finds its target and records evidence as a review would.
 * Each test then changes the disk, the evidence or the list of running processes, and compares the
 * key of the refusal.
 */
#include <gtest/gtest.h>

#include "core/execution/PlanPluginRules.h"
#include "core/execution/PluginBundleRechecking.h"
#include "core/fs/FileIdentityReading.h"
#include "core/plugins/PluginAssessment.h"
#include "core/plugins/PluginFolders.h"
#include "support/FixtureTree.h"
#include "support/PluginBundleFixture.h"

namespace qm {
namespace {

using testing::FixtureTree;
using testing::PluginBundleFixture;

// A reviewed bundle in a fixture home's user VST3 folder, as the engine meets it before the move.
class VerifiedPluginChecksTest : public ::testing::Test {
protected:
    // The bundle must be on disk before it is assessed, since the evidence records the identity
    // lstat gives at that moment. Later tests compare against this state.
    VerifiedPluginChecksTest()
        : locations(PluginFolders::locations(tree.path("home"), std::nullopt)),
          bundle(PluginBundleFixture{}.write(tree, "home/Library/Audio/Plug-Ins/VST3/Synth.vst3")),
          target(*rules.zone(bundle.string(), locations)) {
        const auto assessment = PluginRules::assess(target.bundle, lstatIdentityIfPresent(bundle), Timestamp{});
        item.pluginBundle = *assessment.evidence;
    }
    // Gives the key of the refusal, or nothing when the recheck lets the bundle go, so a test can
    // compare either outcome in one line.
    std::optional<std::string> recheckKey() const {
        const auto reason = rechecks.recheckBundle(item, target, {}, {});
        return reason ? std::optional(reason->key) : std::nullopt;
    }

    // The order of these members matters: they are initialised as declared, and target is built
    // from rules, bundle and locations, which in turn need tree.
    FixtureTree tree;
    PluginLocations locations;
    std::filesystem::path bundle;
    VerifiedPlanPluginRules rules;
    VerifiedPluginBundleRechecking rechecks;
    PlanPluginRules::Target target;
    PlanItem item;
};

TEST_F(VerifiedPluginChecksTest, TargetCarriesTheBundleAndItsAllowance) {
    EXPECT_EQ(target.path, bundle.string());
    EXPECT_EQ(target.format, PluginFormat::vst3);
    EXPECT_EQ(target.allowance, target.bundle.protectionAllowance());
    // Library/Audio is not a plug-in folder itself but has them below it, so it is blocked for
    // what it holds.
    EXPECT_EQ(rules.zoneBlocker(tree.path("home/Library/Audio").string(), locations)->key, "plugins.rules.zone.holds");
    EXPECT_EQ(rules.verifyEvidence(*item.pluginBundle, target, lstatIdentityIfPresent(bundle)), std::nullopt);
}

// The zones of one plan read the plug-in folders' places once; each answer must stay the one the
// rules give the path alone, the test by device and inode included.
TEST_F(VerifiedPluginChecksTest, ZonesOfOnePlanAnswerAsTheRulesDoPathByPath) {
    tree.folder("home/Elsewhere");
    tree.symlink("home/Link", tree.path("home/Library/Audio/Plug-Ins/VST3"));
    const auto zones = rules.zones(locations);
    // The paths cover a bundle, a folder above the zones, a name in a zone that is not on disk, a
    // folder outside, a link to a zone and a bundle reached through that link.
    for (const std::string rel :
         {"home/Library/Audio/Plug-Ins/VST3/Synth.vst3", "home/Library/Audio", "home/Library/Audio/Plug-Ins/VST3/Loose",
          "home/Elsewhere", "home/Link", "home/Link/Synth.vst3"}) {
        const std::string path = tree.path(rel).string();
        EXPECT_EQ(zones->zone(path), rules.zone(path, locations)) << rel;
        EXPECT_EQ(zones->zoneBlocker(path), rules.zoneBlocker(path, locations)) << rel;
    }
    // The text of this path does not lie under the VST3 folder. Only following the link to the
    // folder's device and inode shows that it is inside.
    EXPECT_EQ(zones->zoneBlocker(tree.path("home/Link/Synth.vst3").string())->key, "plugins.rules.zone.inside");
}

TEST_F(VerifiedPluginChecksTest, TheBundleAsReviewedMayMove) { EXPECT_EQ(recheckKey(), std::nullopt); }

TEST_F(VerifiedPluginChecksTest, ARewrittenInfoPlistRefusesTheMove) {
    // The bundle folder keeps its inode here, so the recheck has to notice the change from what
    // lies inside it.
    tree.file("home/Library/Audio/Plug-Ins/VST3/Synth.vst3/Contents/Info.plist",
              testing::infoPlist({{"CFBundleExecutable", "Synth"}, {"CFBundleIdentifier", "com.example.other"}}));
    EXPECT_EQ(recheckKey(), "exec.reason.pluginCheckedChanged");
}

TEST_F(VerifiedPluginChecksTest, AFolderReplacedOnDiskRefusesTheMove) {
    // The old folder is kept under another name while the new one is made, so the two cannot share
    // an inode. Contents is moved back unchanged, which leaves the identity of the outer folder as
    // the difference.
    std::filesystem::rename(bundle, tree.path("kept.vst3"));
    std::filesystem::create_directory(bundle);
    std::filesystem::rename(tree.path("kept.vst3/Contents"), bundle / "Contents");
    EXPECT_EQ(recheckKey(), "exec.reason.pluginCheckedChanged");
    EXPECT_EQ(rules.verifyEvidence(*item.pluginBundle, target, lstatIdentityIfPresent(bundle))->key,
              "plugins.rules.evidence.otherBundle");
}

TEST_F(VerifiedPluginChecksTest, WithoutEvidenceNothingMoves) {
    // Missing evidence has its own key, apart from evidence that no longer fits, and both guards
    // refuse on it.
    item.pluginBundle = {};
    EXPECT_EQ(recheckKey(), "exec.reason.pluginChecksMissing");
    EXPECT_EQ(rules.verifyEvidence(std::nullopt, target, lstatIdentityIfPresent(bundle))->key,
              "plugins.rules.evidence.notRecorded");
}

TEST_F(VerifiedPluginChecksTest, RunningHostsHoldTheBundle) {
    const ProcessSnapshot snapshot{{{7, 1, 501, "REAPER", "/Applications/REAPER.app/Contents/MacOS/REAPER"}},
                                   ProcessObservation::complete()};
    const auto blockers = rechecks.processBlockers(target, "Synth", snapshot);
    ASSERT_EQ(blockers.size(), 1u);
    EXPECT_EQ(blockers.front().key, "plugins.rules.process.hostRunning.one");
}

}  // namespace
}  // namespace qm
