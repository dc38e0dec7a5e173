/*
 * Writes plug-in bundles into a temporary tree, resolves each path to a target with
 * PluginRules::target and checks what PluginRules::assess concludes. An assessment carries
 * blockers and facts as ordered messages, plus a structure once the bundle could be read and
 * evidence when nothing blocks it. The cases go from a complete bundle through refused and
 * unreadable ones to a folder that only adds a fact. Messages are mostly compared by key, and by
 * English text where the inserted values matter.
 */
#include <gtest/gtest.h>

#include "core/fs/FileIdentityReading.h"
#include "core/plugins/PluginAssessment.h"
#include "core/plugins/PluginEvidence.h"
#include "core/plugins/PluginZoneRules.h"
#include "support/FixtureTree.h"
#include "support/PluginBundleFixture.h"

namespace qm {
namespace {

using testing::FixtureTree;
using testing::PluginBundleFixture;

// Fixed, so that the time stored in the evidence can be compared exactly.
const Timestamp assessedAt = Timestamp(std::chrono::seconds(1'800'000'000));

// Gives each test its own tree with a home and a system root, and the plug-in folders derived from
// both. Tests in this class share no files.
class PluginAssessmentTest : public ::testing::Test {
protected:
    PluginAssessmentTest() : locations(PluginFolders::locations(tree.path("home"), tree.path("sys").string())) {}

    // Writes the bundle into the user VST3 folder and assesses it.
    PluginAssessment assessAt(const std::string& name, const PluginBundleFixture& fixture = {}) {
        const std::string rel = "home/Library/Audio/Plug-Ins/VST3/" + name;
        // The bundle has to be on disk before assessPath runs, because the identity is read from
        // the file system there.
        fixture.write(tree, rel);
        return assessPath(tree.path(rel));
    }
    PluginAssessment assessPath(const std::string& path) {
        // A path outside the known plug-in folders is expected to have no target, so a wrong path
        // in a test shows up here together with its text.
        const auto target = PluginRules::target(path, locations);
        EXPECT_TRUE(target) << path;
        return PluginRules::assess(*target, lstatIdentityIfPresent(path), assessedAt);
    }
    // Keeps the order of the messages, so the comparisons below also fix the order in which facts
    // are reported.
    static std::vector<std::string> keys(const std::vector<LocalizedMessage>& messages) {
        std::vector<std::string> out;
        for (const auto& message : messages) out.push_back(message.key);
        return out;
    }

    // Must stay declared before locations: members are initialised in declaration order, and the
    // constructor computes locations from paths in this tree.
    FixtureTree tree;
    PluginLocations locations;
};

TEST_F(PluginAssessmentTest, ACompleteBundleIsRecorded) {
    PluginBundleFixture fixture;
    // Both version keys hold the same text, so the fact says "version 2.1" once, with no second
    // number in brackets.
    fixture.texts["CFBundleShortVersionString"] = "2.1";
    fixture.texts["CFBundleVersion"] = "2.1";
    const auto assessment = assessAt("Synth.vst3", fixture);
    EXPECT_TRUE(assessment.blockers.empty());
    EXPECT_EQ(keys(assessment.facts),
              (std::vector<std::string>{"plugins.rules.fact.completeBundle", "plugins.rules.fact.identifierVersion",
                                        "plugins.rules.fact.builtFor"}));
    EXPECT_EQ(assessment.facts[0].english,
              "A complete VST3 bundle: its Info.plist names the program Synth in Contents/MacOS.");
    EXPECT_EQ(assessment.facts[1].english, "Bundle identifier com.example.synth, version 2.1.");
    EXPECT_EQ(assessment.facts[2].english,
              "Built for Apple silicon (read from its program's header; nothing was run).");
    ASSERT_TRUE(assessment.evidence);
    const PluginBundleEvidence& evidence = *assessment.evidence;
    EXPECT_EQ(evidence.version, 1);
    EXPECT_EQ(evidence.assessedAt, assessedAt);
    EXPECT_EQ(evidence.bundle, assessment.target.path);
    EXPECT_EQ(evidence.root, assessment.target.root.path);
    // Recomputing the fingerprint from the finished record has to give the stored value; otherwise
    // a later check would take an untouched record for an altered one.
    EXPECT_EQ(evidence.fingerprint, PluginEvidence::makeFingerprint(evidence));
    const auto summary = PluginRules::summary(assessment);
    EXPECT_EQ(summary.info, assessment.structure->info);
    EXPECT_EQ(summary.root, assessment.target.root.path);
}

TEST_F(PluginAssessmentTest, FactsOfIdentifierAndAudioUnits) {
    // No version text is set here, so the second fact is the plain identifier one and not
    // identifierVersion.
    PluginBundleFixture two;
    two.audioComponents = 2;
    const auto withUnits = assessAt("Two.vst3", two);
    EXPECT_EQ(keys(withUnits.facts),
              (std::vector<std::string>{"plugins.rules.fact.completeBundle", "plugins.rules.fact.identifier",
                                        "plugins.rules.fact.audioUnits", "plugins.rules.fact.builtFor"}));
    EXPECT_EQ(withUnits.facts[2].english, "It holds 2 Audio Units; removing it removes all of them.");
    PluginBundleFixture one;
    // A single Audio Unit adds no fact, since the warning is about several being removed together.
    // Erasing the identifier drops its fact too, which leaves just the first and the last.
    one.audioComponents = 1;
    one.texts.erase("CFBundleIdentifier");
    EXPECT_EQ(keys(assessAt("One.vst3", one).facts),
              (std::vector<std::string>{"plugins.rules.fact.completeBundle", "plugins.rules.fact.builtFor"}));
}

TEST_F(PluginAssessmentTest, AnythingButAFolderIsRefusedUnread) {
    tree.file("home/Library/Audio/Plug-Ins/VST3/File.vst3", "x");
    const auto target =
        PluginRules::target(tree.path("home/Library/Audio/Plug-Ins/VST3/File.vst3").string(), locations);
    ASSERT_TRUE(target);
    // Runs once with no identity at all and once with that of a plain file. Both end in the same
    // single blocker, and the missing structure shows that no bundle was read.
    for (const auto& identity : {std::optional<FileIdentity>{}, lstatIdentityIfPresent(target->path)}) {
        const auto assessment = PluginRules::assess(*target, identity, assessedAt);
        EXPECT_EQ(keys(assessment.blockers), std::vector<std::string>{"plugins.bundleProblem.notAFolder"});
        EXPECT_TRUE(assessment.facts.empty());
        EXPECT_FALSE(assessment.structure);
        EXPECT_FALSE(assessment.evidence);
    }
}

TEST_F(PluginAssessmentTest, AnUnreadableBundleHasItsProblemAlone) {
    tree.folder("home/Library/Audio/Plug-Ins/VST3/Empty.vst3");
    const auto assessment = assessPath(tree.path("home/Library/Audio/Plug-Ins/VST3/Empty.vst3"));
    EXPECT_EQ(keys(assessment.blockers), std::vector<std::string>{"plugins.bundleProblem.noContents"});
    EXPECT_TRUE(assessment.facts.empty());
    // A summary can still be made without a structure: its info is absent, and the architectures
    // become Unknown with a reason of their own.
    const auto summary = PluginRules::summary(assessment);
    EXPECT_FALSE(summary.info);
    EXPECT_EQ(summary.architectures.label().english, "Unknown");
    EXPECT_EQ(std::get<BinaryArchitectures::Unknown>(summary.architectures.value).reason.english,
              "Its program could not be read.");
}

TEST_F(PluginAssessmentTest, ShellsAndUnrecognisedProgramsAreBlocked) {
    // The bundle is complete and only its name differs from the default, so the name alone causes
    // the block.
    const auto shell = assessAt("waveSHELL1-VST3 14.vst3");
    EXPECT_EQ(keys(shell.blockers), std::vector<std::string>{"plugins.rules.blocker.shell"});
    EXPECT_FALSE(shell.evidence);
    // Containing "WaveShell" is not enough to be blocked; this name starts with other letters.
    EXPECT_TRUE(assessAt("MyWaveShell.vst3").blockers.empty());

    PluginBundleFixture script;
    script.program = "#!/bin/sh\n";
    const auto unrecognised = assessAt("Script.vst3", script);
    // An unrecognised program blocks the assessment but does not discard what was read: the
    // structure and the first two facts remain, while builtFor and the evidence are left out.
    EXPECT_EQ(keys(unrecognised.blockers), std::vector<std::string>{"plugins.rules.blocker.programNotRecognised"});
    EXPECT_EQ(unrecognised.blockers[0].english, "Its program could not be recognised: It is not a Mach-O program.");
    EXPECT_EQ(keys(unrecognised.facts),
              (std::vector<std::string>{"plugins.rules.fact.completeBundle", "plugins.rules.fact.identifier"}));
    EXPECT_FALSE(unrecognised.evidence);
    EXPECT_TRUE(unrecognised.structure);
}

// Builds its own tree instead of using the fixture class, because the bundle goes below the system
// root and not into the home folder.
TEST(PluginAssessment, TheUnusedAvidFolderIsAFactNotABlocker) {
    FixtureTree tree;
    const PluginLocations locations(PluginFolders::locations(tree.path("home"), tree.path("sys").string()));
    const auto bundle = PluginBundleFixture{}.write(
        tree, "sys/Library/Application Support/Avid/Audio/Plug-Ins (Unused)/Synth.aaxplugin");
    const auto target = PluginRules::target(bundle.string(), locations);
    ASSERT_TRUE(target);
    const auto assessment = PluginRules::assess(*target, lstatIdentityIfPresent(bundle), assessedAt);
    ASSERT_FALSE(assessment.facts.empty());
    // The folder's fact comes after those about the bundle itself, and the evidence below shows
    // that it does not stop the assessment.
    EXPECT_EQ(assessment.facts.back().key, "plugins.rules.fact.unusedFolder");
    EXPECT_TRUE(assessment.evidence);
}

}  // namespace
}  // namespace qm
