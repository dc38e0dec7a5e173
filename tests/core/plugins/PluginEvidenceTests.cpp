/*
 * Checks the record kept of an assessed bundle and the two ways to test it later.
 * PluginRules::verifyEvidence compares a record with a target and the bundle folder's current
 * identity, while PluginEvidence::matchesStructure compares it with a fresh reading of the
 * bundle's files. The fixture assesses one bundle, and the tests change copies of its evidence or
 * the files on disk. The last test covers writing records and summaries as JSON and reading
 * evidence back.
 */
#include <gtest/gtest.h>

#include "core/fs/FileIdentityReading.h"
#include "core/plugins/PluginAssessment.h"
#include "core/plugins/PluginBundleReader.h"
#include "core/plugins/PluginEvidence.h"
#include "core/plugins/PluginZoneRules.h"
#include "support/FixtureTree.h"
#include "support/PluginBundleFixture.h"

namespace qm {
namespace {

using testing::FixtureTree;
using testing::PluginBundleFixture;

// A bundle in a fixture home's user VST3 folder, assessed once.
class PluginEvidenceTest : public ::testing::Test {
protected:
    // There is no system root here, so only the home's folders matter. The steps below depend on
    // each other: the bundle must exist before its identity is read, and target and identity are
    // needed to assess it. Each result is dereferenced at once, because a default bundle is
    // expected to pass.
    PluginEvidenceTest() : locations(PluginFolders::locations(tree.path("home"), std::nullopt)) {
        bundle = PluginBundleFixture{}.write(tree, "home/Library/Audio/Plug-Ins/VST3/Synth.vst3");
        target = *PluginRules::target(bundle.string(), locations);
        identity = *lstatIdentityIfPresent(bundle);
        evidence = *PluginRules::assess(target, identity, Timestamp(std::chrono::seconds(100))).evidence;
    }

    // Reads the files afresh on each call, so changes made by a test are seen. A bundle that no
    // longer reads makes std::get throw, which fails the test.
    PluginBundleStructure readAgain() const {
        return std::get<PluginBundleStructure>(PluginBundleReader::readStructure(bundle));
    }

    // Declared first because the constructor computes locations from this tree's path.
    FixtureTree tree;
    PluginLocations locations;
    std::filesystem::path bundle;
    PluginTarget target;
    FileIdentity identity;
    PluginBundleEvidence evidence;
};

TEST_F(PluginEvidenceTest, FingerprintLeavesOutTheTimeAndTheName) {
    // 64 lowercase hexadecimal digits.
    EXPECT_EQ(evidence.fingerprint.size(), 64u);
    EXPECT_EQ(evidence.fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos);
    PluginBundleEvidence later = evidence;
    later.assessedAt = Timestamp(std::chrono::seconds(999));
    later.info.name = "Renamed";
    EXPECT_EQ(PluginEvidence::makeFingerprint(later), evidence.fingerprint);
    EXPECT_NE(later, evidence);
    // The fingerprint was not renewed after the two edits, and the record still passes, because
    // neither the time nor the name goes into it.
    EXPECT_EQ(PluginRules::verifyEvidence(later, target, identity), std::nullopt);
    EXPECT_FALSE(PluginEvidence::matchesStructure(later, readAgain()));  // the name is still compared there
}

TEST_F(PluginEvidenceTest, AbsentAndEmptyValuesWriteTheSameLine) {
    PluginBundleEvidence empty = evidence;
    empty.info.identifier = "";
    PluginBundleEvidence absent = evidence;
    absent.info.identifier.reset();
    // The fingerprint alone therefore cannot tell a missing identifier from an empty one.
    EXPECT_EQ(PluginEvidence::makeFingerprint(empty), PluginEvidence::makeFingerprint(absent));
}

TEST_F(PluginEvidenceTest, StructureMatchesUntilAFileIsRewritten) {
    EXPECT_TRUE(PluginEvidence::matchesStructure(evidence, readAgain()));
    // Adds a file beside the recorded ones. Info.plist and the program stay untouched and the
    // bundle folder is still the same one, so both checks go on accepting the record.
    tree.file("home/Library/Audio/Plug-Ins/VST3/Synth.vst3/Contents/Resources/new", "x");
    EXPECT_TRUE(PluginEvidence::matchesStructure(evidence, readAgain()));
    EXPECT_EQ(PluginRules::verifyEvidence(evidence, target, lstatIdentityIfPresent(bundle)), std::nullopt);
    // Writes the same program name and identifier with a newline added, so a rewritten file is
    // noticed even if the values read from it are the same.
    tree.file(
        "home/Library/Audio/Plug-Ins/VST3/Synth.vst3/Contents/Info.plist",
        testing::infoPlist({{"CFBundleExecutable", "Synth"}, {"CFBundleIdentifier", "com.example.synth"}}) + "\n");
    EXPECT_FALSE(PluginEvidence::matchesStructure(evidence, readAgain()));
}

TEST_F(PluginEvidenceTest, VerifyRefusesInOrder) {
    // Gives the key of the refusal, or an empty string when the record is accepted.
    const auto key = [&](const std::optional<PluginBundleEvidence>& recorded, const std::optional<FileIdentity>& now) {
        const auto message = PluginRules::verifyEvidence(recorded, target, now);
        return message ? message->key : "";
    };
    EXPECT_EQ(key(evidence, identity), "");
    EXPECT_EQ(key(std::nullopt, identity), "plugins.rules.evidence.notRecorded");
    PluginBundleEvidence newer = evidence;
    newer.version = 2;
    // Renewed so that the version is the only thing wrong with this record and an outdated
    // fingerprint cannot be the cause.
    newer.fingerprint = PluginEvidence::makeFingerprint(newer);
    EXPECT_EQ(key(newer, identity), "plugins.rules.evidence.otherVersion");
    PluginBundleEvidence elsewhere = evidence;
    // Neither this copy nor the next gets a new fingerprint, yet the answer is otherTarget and not
    // altered.
    elsewhere.root = "/Library/Audio/Plug-Ins/VST3";
    EXPECT_EQ(key(elsewhere, identity), "plugins.rules.evidence.otherTarget");
    PluginBundleEvidence system = evidence;
    system.scope = PluginRootScope::system;
    EXPECT_EQ(key(system, identity), "plugins.rules.evidence.otherTarget");
    PluginBundleEvidence edited = evidence;
    // Here the target still fits, so the outdated fingerprint is what gives the edit away.
    edited.info.executable = "Other";
    EXPECT_EQ(key(edited, identity), "plugins.rules.evidence.altered");
    EXPECT_EQ(key(evidence, std::nullopt), "plugins.rules.evidence.otherBundle");
}

TEST_F(PluginEvidenceTest, AFolderReplacedOnDiskIsAnotherBundle) {
    // Renamed instead of deleted: the old folder keeps its inode, so the new one at the same path
    // cannot be given the same number and pass for the old.
    std::filesystem::rename(bundle, tree.path("old.vst3"));
    PluginBundleFixture{}.write(tree, "home/Library/Audio/Plug-Ins/VST3/Synth.vst3");
    const auto fresh = lstatIdentityIfPresent(bundle);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(PluginRules::verifyEvidence(evidence, target, fresh)->key, "plugins.rules.evidence.otherBundle");
}

TEST_F(PluginEvidenceTest, EvidenceAndSummaryRoundTripThroughJSON) {
    const auto encoder = json::Encoder::shared();
    auto decoder = json::Decoder::iso8601();
    EXPECT_EQ(decoder.read<PluginBundleEvidence>(encoder.text(evidence)), evidence);
    PluginBundleEvidence newer = evidence;
    // A record with another version must still decode, so that verifyEvidence can answer with
    // otherVersion.
    newer.version = 2;
    EXPECT_EQ(decoder.read<PluginBundleEvidence>(encoder.text(newer)).version, 2);
    const PluginBundleSummary summary{
        PluginFormat::vst3, PluginRootScope::user, "/r", std::nullopt,
        BinaryArchitectures{BinaryArchitectures::Unknown{"Its program could not be read."}}};
    const std::string text = encoder.text(summary);
    // An absent info leaves its key out of the JSON, while the reason for unknown architectures is
    // written as text.
    EXPECT_EQ(text.find("\"info\""), std::string::npos);
    EXPECT_NE(text.find("Its program could not be read."), std::string::npos);
}

}  // namespace
}  // namespace qm
