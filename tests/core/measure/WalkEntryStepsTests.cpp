/*
 * Checks what happens to each entry a walk meets, first step by step and then in whole walks. The
 * early tests feed made-up identities straight into a Tally, which sums counts and bytes, and a
 * Recorder, which folds entries into a digest and an optional manifest and judges them against a
 * policy. Judging sorts matches into protected and review, each with its own count and examples.
 * The PolicyWalk tests then send fixture trees on disk through DirectoryMeasurer and read the same
 * facts from its result.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/fs/DatalessTestMark.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/DirectoryMeasurerRecorder.h"
#include "core/measure/DirectoryMeasurerTally.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/protection/ProtectionEngine.h"
#include "support/FixtureTree.h"
#include "support/ZipBuilder.h"

namespace qm {
namespace {

using testing::FixtureTree;
using testing::ZipBuilder;
using Tally = DirectoryMeasurer::Tally;
using Recorder = DirectoryMeasurer::Recorder;

// Builds an identity with no file behind it. The defaults describe a file with a single link and
// no flags, so a test that wants hard-link or cloud-only handling must pass the inode, link count
// or flags itself.
FileIdentity entry(FileType type, std::uint64_t size, std::uint64_t allocated, std::uint64_t inode = 1,
                   std::uint32_t links = 1, std::uint32_t flags = 0) {
    FileIdentity identity;
    identity.fileType = type;
    identity.size = size;
    identity.allocated = allocated;
    identity.inode = inode;
    identity.linkCount = links;
    identity.flags = flags;
    return identity;
}

TEST(WalkEntrySteps, CountEntryAddsEachKindItsOwnWay) {
    Tally tally;
    tally.countEntry(entry(FileType::directory, 96, 4096));
    EXPECT_EQ(tally.size.directoryCount, 1);
    // The total is expected to stay unset rather than become zero, so "nothing added yet" can be
    // told from "added up to 0 bytes".
    EXPECT_EQ(tally.size.logical, std::nullopt) << "a folder adds no logical bytes";
    EXPECT_EQ(tally.size.allocated, ByteCount{4096});

    tally.countEntry(entry(FileType::symlink, 12, 0));
    tally.countEntry(entry(FileType::other, 0, 0));
    tally.countEntry(entry(FileType::regular, 1000, 4096));
    // Symlink, other and regular entries all count as files, while the folder does not. Logical
    // bytes are 12 + 0 + 1000 = 1012; allocated bytes include the folder's own, 4096 + 0 + 0 +
    // 4096 = 8192.
    EXPECT_EQ(tally.size.fileCount, 3);
    EXPECT_EQ(tally.size.logical, ByteCount{1012});
    EXPECT_EQ(tally.size.allocated, ByteCount{8192});
}

TEST(WalkEntrySteps, CountEntryCountsAMultiplyLinkedFileOnce) {
    Tally tally;
    // Both entries carry inode 7 and a link count of 2, so they are two names of one file. The
    // second adds to the skipped duplicates instead of the totals: allocated stays at 4096, not
    // 8192, and linkBytes holds one record for the inode.
    tally.countEntry(entry(FileType::regular, 1000, 4096, 7, 2));
    tally.countEntry(entry(FileType::regular, 1000, 4096, 7, 2));
    EXPECT_EQ(tally.size.fileCount, 1);
    EXPECT_EQ(tally.size.hardLinkDuplicatesSkipped(), 1);
    EXPECT_EQ(tally.size.allocated, ByteCount{4096});
    EXPECT_EQ(tally.linkBytes, (std::map<std::uint64_t, std::uint64_t>{{7, 4096}}));
}

TEST(WalkEntrySteps, CountEntryLeavesCloudOnlyBytesOffTheDisk) {
    Tally tally;
    // The link count of 2 is deliberate: a multiply linked file would normally enter linkBytes, as
    // inode 7 does in the test above, but the dataless flag keeps this one out.
    tally.countEntry(entry(FileType::regular, 5000, 0, 8, 2, FileIdentity::datalessFlag));
    EXPECT_EQ(tally.size.fileCount, 1);
    EXPECT_EQ(tally.size.logical, ByteCount{5000});
    EXPECT_EQ(tally.size.datalessCount(), 1);
    EXPECT_EQ(tally.size.datalessLogical(), ByteCount{5000});
    EXPECT_EQ(tally.size.allocated, std::nullopt);
    EXPECT_TRUE(tally.linkBytes.empty()) << "a cloud-only file has no bytes to share";
}

TEST(WalkEntrySteps, RecordEntryFoldsIntoTheDigestAndTheManifest) {
    // The arguments are the number of examples to keep, whether to keep a manifest, and the
    // policy, where null means no judging.
    Recorder recorder(50, true, nullptr);
    const FileIdentity file = entry(FileType::regular, 10, 4096, 3);
    recorder.recordEntry(file, "a/b");
    ContentDigest expected;
    expected.add("a/b", file);
    EXPECT_EQ(recorder.digest, expected);
    EXPECT_EQ(*recorder.manifest, (MeasurementResult::Manifest{{"a/b", file}}));
    // Without the manifest option the field has no value at all, which differs from a manifest
    // that is present but empty.
    EXPECT_FALSE(Recorder(50, false, nullptr).manifest.has_value());
}

class JudgedEntries : public ::testing::Test {
protected:
    static constexpr const char* home = "/Users/a";
    ProtectionEngine engine_{MusicProductionProfile::profile(home), {}, home};
    const DirectoryContext folder_{};
};

TEST_F(JudgedEntries, ProtectedAndReviewVerdictsAreKeptApart) {
    // The recorder is given the address of this policy, so the policy is declared first and
    // outlives it.
    const DescendantPolicy policy = engine_.descendantPolicy("/Users/a/Work", ContentRole::generic, {});
    Recorder recorder(50, false, &policy);
    const FileIdentity file = entry(FileType::regular, 1, 1);
    // One entry for each outcome: the take is protected, the .bak file asks for review, and the
    // text file matches neither and leaves both counts alone.
    recorder.judgeEntry("/Users/a/Work/take.wav", "take.wav", file, folder_);
    recorder.judgeEntry("/Users/a/Work/settings.bak", "settings.bak", file, folder_);
    recorder.judgeEntry("/Users/a/Work/readme.txt", "readme.txt", file, folder_);
    EXPECT_EQ(recorder.protectedCount, 1);
    // An assertion rather than an expectation, so a wrong size ends the test before the element is
    // read.
    ASSERT_EQ(recorder.protectedExamples.size(), 1u);
    EXPECT_EQ(recorder.protectedExamples[0].path, "/Users/a/Work/take.wav");
    EXPECT_EQ(recorder.reviewCount, 1);
    ASSERT_EQ(recorder.reviewExamples.size(), 1u);
    EXPECT_EQ(recorder.reviewExamples[0].ruleID, "MP-ambiguous-ext");
}

TEST_F(JudgedEntries, NothingIsJudgedWithoutAPolicy) {
    Recorder recorder(50, false, nullptr);
    // The same name is protected under the policy of the test above, so the zero count comes from
    // the missing policy and not from the entry.
    recorder.judgeEntry("/Users/a/Work/take.wav", "take.wav", entry(FileType::regular, 1, 1), folder_);
    EXPECT_EQ(recorder.protectedCount, 0);
    EXPECT_FALSE(recorder.inspectsPluginBundle());
}

TEST_F(JudgedEntries, InsideAPluginBundleAReviewMatchKeepsTheWholeBundle) {
    const DescendantPolicy policy =
        engine_.descendantPolicy("/Library/Audio/Plug-Ins/VST3/Synth.vst3", ContentRole::pluginBundle, {});
    Recorder recorder(50, false, &policy);
    EXPECT_TRUE(recorder.inspectsPluginBundle());
    // In a generic folder a .bak file counts for review; under the pluginBundle role the same
    // match is expected as protected, with the review count left at 0.
    recorder.judgeEntry("/Library/Audio/Plug-Ins/VST3/Synth.vst3/old.bak", "old.bak", entry(FileType::regular, 1, 1),
                        folder_);
    EXPECT_EQ(recorder.reviewCount, 0);
    ASSERT_EQ(recorder.protectedCount, 1);
    const LocalizedMessage& reason = recorder.protectedExamples[0].reason;
    EXPECT_EQ(reason.key, LocalizedMessage::joinedKey);
    EXPECT_TRUE(
        reason.english.ends_with(" Inside a plug-in bundle this keeps the whole bundle: it may hold your files."))
        << reason.english;
}

TEST_F(JudgedEntries, CountsEveryMatchButKeepsTheFirstFifty) {
    const DescendantPolicy policy = engine_.descendantPolicy("/Users/a/Work", ContentRole::generic, {});
    Recorder recorder(50, false, &policy);
    // Takes 0 to 59 all match. The count goes on to 60, but the examples stop at the limit of 50,
    // so the last one kept is take49.wav: later matches do not push out earlier ones.
    for (int index = 0; index < 60; ++index) {
        const std::string name = "take" + std::to_string(index) + ".wav";
        recorder.judgeEntry("/Users/a/Work/" + name, name, entry(FileType::regular, 1, 1), folder_);
    }
    EXPECT_EQ(recorder.protectedCount, 60);
    ASSERT_EQ(recorder.protectedExamples.size(), 50u);
    EXPECT_EQ(recorder.protectedExamples.back().path, "/Users/a/Work/take49.wav");
}

// Walks under a policy made for the fixture's own home.
class PolicyWalk : public ::testing::Test {
protected:
    // The engine takes the fixture's own path as home, so home-based rules apply to the temporary
    // tree. It is local to the call, while the policy made from it is handed over in a shared
    // pointer.
    MeasurementResult walk(const std::string& root, ContentRole role, std::set<ProtectionCategory> exempted = {}) {
        const ProtectionEngine engine(MusicProductionProfile::profile(tree_.path().string()), {},
                                      tree_.path().string());
        return DirectoryMeasurer().measure(
            root, MeasureOptions::standard(), nullptr,
            std::make_shared<DescendantPolicy>(engine.descendantPolicy(root, role, exempted)), {}, false);
    }

    FixtureTree tree_;
};

TEST_F(PolicyWalk, ReportsProtectedAndReviewEntriesWithTheRoleAndExemptions) {
    const std::string root = tree_.folder("Work");
    tree_.file("Work/session/take.wav", 10);
    tree_.file("Work/settings.bak", 10);
    tree_.file("Work/readme.txt", 10);
    const auto result = walk(root, ContentRole::generic, {ProtectionCategory::video});
    // Matched paths cover the protected entry alone; the review entry is reported under the
    // inspection and does not raise this count.
    EXPECT_EQ(result.matchedCount, 1);
    EXPECT_EQ(result.matchedPaths, std::vector<std::string>{root + "/session/take.wav"});
    EXPECT_EQ(result.inspection.protectedCount, 1);
    EXPECT_EQ(result.inspection.reviewCount, 1);
    EXPECT_EQ(result.inspection.reviewExamples.at(0).path, root + "/settings.bak");
    EXPECT_EQ(result.inspection.role, ContentRole::generic);
    EXPECT_EQ(result.inspection.exemptions, SharedVector<ProtectionCategory>{ProtectionCategory::video});
    EXPECT_FALSE(result.inspection.digest.empty()) << "matches are no gaps";
}

TEST_F(PolicyWalk, LinksLeavingAPluginBundleKeepIt) {
    const std::string bundle = tree_.folder("Synth.vst3");
    tree_.file("Synth.vst3/Contents/x86_64-linux/Synth.so", 100);
    // This target is relative and resolves to Contents/x86_64-linux/Synth.so, inside the bundle,
    // so it is not reported. The next link has an absolute target outside, and the match names the
    // link's own path rather than the target.
    tree_.symlink("Synth.vst3/Contents/current", "x86_64-linux/Synth.so");
    tree_.symlink("Synth.vst3/Contents/Resources/shared", "/opt/shared");
    const auto result = walk(bundle, ContentRole::pluginBundle);
    EXPECT_EQ(result.inspection.role, ContentRole::pluginBundle);
    ASSERT_EQ(result.inspection.protectedCount, 1);
    EXPECT_EQ(result.inspection.protectedExamples[0].path, bundle + "/Contents/Resources/shared");
    EXPECT_EQ(result.inspection.protectedExamples[0].ruleID, "PC-link");
    EXPECT_EQ(result.matchedPaths, std::vector<std::string>{bundle + "/Contents/Resources/shared"});
}

TEST_F(PolicyWalk, ArchivesAddWhatTheyHoldOrAskForReview) {
    const std::string root = tree_.folder("Backups");
    ZipBuilder zip;
    // A match inside an archive is reported as the archive's path followed by the member's name,
    // as if the archive were a folder.
    zip.add("session/take.wav", "RIFF");
    zip.writeTo(tree_.path("Backups/session.zip"));
    tree_.file("Backups/image.dmg", 10);
    // Held in a named variable so that the mark object lives until the end of the test, past the
    // walk.
    const DatalessTestMark cloudOnly(tree_.file("Backups/cloud.dmg", 10));
    const auto result = walk(root, ContentRole::generic);
    ASSERT_EQ(result.inspection.protectedCount, 1);
    EXPECT_EQ(result.inspection.protectedExamples[0].path, root + "/session.zip/session/take.wav");
    ASSERT_EQ(result.inspection.reviewCount, 1) << "a cloud-only archive is not read";
    EXPECT_EQ(result.inspection.reviewExamples[0].path, root + "/image.dmg");
    EXPECT_EQ(result.inspection.reviewExamples[0].ruleID, "ARCHIVE-uninspected");
}

// Past its first entries a walk records beside its system calls, on a thread of its own: every
// entry must still be recorded exactly once, whether the walk ends or runs out of budget.
TEST_F(PolicyWalk, ALargeWalkRecordsEveryEntryOnce) {
    const std::string root = tree_.folder("Sessions");
    constexpr int folders = 60;  // more takes than the examples kept
    for (int folder = 0; folder < folders; ++folder) {
        const std::string name = "Sessions/s" + std::to_string(folder);
        for (int index = 0; index < 10; ++index) tree_.file(name + "/part" + std::to_string(index), 1);
        tree_.file(name + "/take.wav", 1);
        tree_.file(name + "/settings.bak", 1);
    }
    DirectoryMeasurer measurer;
    measurer.recordBesideAfter = 100;  // the rest in a few batches
    const ProtectionEngine engine(MusicProductionProfile::profile(tree_.path().string()), {}, tree_.path().string());
    // Both runs share this measurer, and with it the lowered threshold. The final true asks for
    // the manifest, which the checks below read.
    const auto measured = [&](MeasureOptions options) {
        return measurer.measure(
            root, options, nullptr,
            std::make_shared<DescendantPolicy>(engine.descendantPolicy(root, ContentRole::generic, {})), {}, true);
    };
    // Rebuilds the digest from the manifest, which is keyed by path. An entry folded in twice
    // would still have a single key there, so comparing the two digests ties what was folded to
    // what was listed.
    const auto digestOfManifest = [](const MeasurementResult& result) {
        ContentDigest digest;
        for (const auto& [path, identity] : *result.manifest) digest.add(path, identity);
        return digest;
    };

    const auto result = measured(MeasureOptions::standard());
    // The root, plus 13 per folder: the folder itself, ten parts, a take and a settings file. That
    // makes 1 + 60 * 13 = 781.
    constexpr std::int64_t entries = 1 + folders * 13;
    ASSERT_GT(entries, static_cast<std::int64_t>(measurer.recordBesideAfter));
    EXPECT_EQ(result.inspection.entryCount, entries);
    ASSERT_EQ(result.manifest->size(), static_cast<std::size_t>(entries));
    EXPECT_EQ(result.inspection.digest, digestOfManifest(result).text());
    EXPECT_EQ(result.inspection.protectedCount, folders);
    EXPECT_EQ(result.inspection.reviewCount, folders);
    const std::set<std::string> examples = [&] {
        std::set<std::string> paths;
        for (const ProtectedMatch& match : result.inspection.protectedExamples) paths.insert(match.path);
        return paths;
    }();
    // A set drops repeats, so 50 here also shows that no path was kept twice among the examples.
    EXPECT_EQ(examples.size(), 50u);
    for (const std::string& path : examples) {
        // Manifest keys are relative to the root, so the root and the slash after it are cut off
        // before the lookup.
        EXPECT_TRUE(path.ends_with("/take.wav") && result.manifest->contains(path.substr(root.size() + 1))) << path;
    }

    MeasureOptions budget = MeasureOptions::standard();
    // Above the threshold of 100 and below the 781 entries, so the budget runs out after recording
    // has moved to its own thread. The count then ends one above the budget, at 601, and the
    // manifest must agree with it.
    budget.maxEntries = 600;
    const auto truncated = measured(budget);
    EXPECT_TRUE(truncated.wasTruncated);
    EXPECT_EQ(truncated.inspection.entryCount, 601);
    ASSERT_EQ(truncated.manifest->size(), 601u);
    EXPECT_EQ(digestOfManifest(truncated).count, 601);
}

// The root here is a file, so it is the single entry counted, and it is judged under its own path
// with nothing appended.
TEST_F(PolicyWalk, ARootThatIsAnArchiveIsReviewedToo) {
    const std::string image = tree_.file("Installer.dmg", 10);
    const auto result = walk(image, ContentRole::generic);
    ASSERT_EQ(result.inspection.reviewCount, 1);
    EXPECT_EQ(result.inspection.reviewExamples[0].path, image);
    EXPECT_EQ(result.inspection.entryCount, 1);
}

}  // namespace
}  // namespace qm
