/*
 * Checks archiveReviewMatch, which takes one file and decides what in it is protected or needs a
 * person's look. Archives of the zip family are really opened, so the tests build them with
 * ZipBuilder inside a FixtureTree. Other archive types are told by extension alone and reported as
 * not inspected. A zip that is encrypted, damaged or only partly inspected gives one review match
 * on the archive itself, next to any entries already matched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/archive/ArchiveProblemSummary.h"
#include "core/archive/ArchiveReviewMatch.h"
#include "core/catalog/L.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/protection/ProtectionEngine.h"
#include "support/FixtureTree.h"
#include "support/ZipBuilder.h"

namespace qm {
namespace {

using testing::ZipBuilder;

class ArchiveReviewMatch : public ::testing::Test {
protected:
    // The policy is rooted at the fixture tree, where the archives are written, while the
    // profile's home stays /home/me.
    ArchiveReviewMatch()
        : engine_(MusicProductionProfile::profile("/home/me"), {}, "/home/me"),
          policy_(engine_.descendantPolicy(tree_.path().string(), ContentRole::generic, {})) {}

    ArchiveInspector::EntryMatches matchesOf(const std::string& name) const {
        return archiveReviewMatch(tree_.path(name).string(), name, DirectoryContext{}, policy_);
    }

    std::string path(const std::string& name) const { return tree_.path(name).string(); }

    static std::vector<std::string> paths(const std::vector<ProtectedMatch>& matches) {
        std::vector<std::string> result;
        for (const auto& match : matches) result.push_back(match.path);
        return result;
    }

    // Has to be declared before policy_, whose initialiser asks the tree for its path. engine_ has
    // to precede policy_ for the same reason.
    testing::FixtureTree tree_;
    ProtectionEngine engine_;
    DescendantPolicy policy_;
};

TEST_F(ArchiveReviewMatch, AZipFamilyArchiveIsListedWhateverTheCaseOfItsExtension) {
    ZipBuilder zip;
    zip.add("stuff/kick.wav", "RIFF");
    zip.add("readme.txt", "hi");
    zip.writeTo(tree_.path("Bundle.ZIP"));
    const auto matches = matchesOf("Bundle.ZIP");
    EXPECT_EQ(paths(matches.protectedMatches), std::vector<std::string>{path("Bundle.ZIP") + "/stuff/kick.wav"});
    EXPECT_TRUE(matches.reviewMatches.empty());
}

TEST_F(ArchiveReviewMatch, AnEncryptedArchiveIsOnlyForReview) {
    ZipBuilder zip;
    // Bit 0 of an entry's flags is how the ZIP format marks it as encrypted. The data stays plain,
    // so the flag alone decides, and kick.wav, protected in the test above, must not show up here.
    zip.add("stuff/kick.wav", "RIFF").flags = 0x0001;
    zip.writeTo(tree_.path("locked.jar"));
    EXPECT_EQ(matchesOf("locked.jar"),
              (ArchiveInspector::EntryMatches{
                  .reviewMatches = {{path("locked.jar"), "ARCHIVE-encrypted", L::core::archive::reviewEncrypted()}}}));
    EXPECT_EQ(L::core::archive::reviewEncrypted().english, "An encrypted archive; its contents cannot be inspected.");
}

TEST_F(ArchiveReviewMatch, AnIncompleteListingKeepsItsMatchesAndAddsAReview) {
    ZipBuilder zip;
    zip.add("stuff/kick.wav", "RIFF");
    // Three archives lie inside this one, and each is a problem of its own. They still end in a
    // single review, whose text names the first two and leaves last.rar out.
    zip.add("backup.tar.gz", "gz");
    zip.add("more.7z", "7z");
    zip.add("last.rar", "rar");
    zip.writeTo(tree_.path("bundle.zip"));
    const auto matches = matchesOf("bundle.zip");
    EXPECT_EQ(paths(matches.protectedMatches), std::vector<std::string>{path("bundle.zip") + "/stuff/kick.wav"});
    ASSERT_EQ(matches.reviewMatches.size(), 1u);
    const ProtectedMatch& review = matches.reviewMatches[0];
    EXPECT_EQ(review.path, path("bundle.zip"));
    EXPECT_EQ(review.ruleID, "ARCHIVE-incomplete");
    EXPECT_EQ(review.reason.english,
              "An archive that could not be fully inspected (contains an archive that was not inspected "
              "(backup.tar.gz); contains an archive that was not inspected (more.7z)).");
    // Comparing the message itself, not just its English text, also covers how it is put together
    // from its parts.
    EXPECT_EQ(review.reason, ArchiveInspector::incompleteReview(joinedBySemicolons(
                                 {L::core::archive::problemNestedArchiveNotInspected("backup.tar.gz"),
                                  L::core::archive::problemNestedArchiveNotInspected("more.7z")})));
}

TEST_F(ArchiveReviewMatch, AFileThatIsNoZipIsForReview) {
    // The extension promises a zip, so the file is opened. With no central directory to be found,
    // it is treated as an incomplete inspection, not as a file without matches.
    tree_.file("fake.zip", "not an archive at all, only text");
    const auto matches = matchesOf("fake.zip");
    EXPECT_TRUE(matches.protectedMatches.empty());
    ASSERT_EQ(matches.reviewMatches.size(), 1u);
    EXPECT_EQ(matches.reviewMatches[0].reason.english,
              "An archive that could not be fully inspected (not a ZIP archive (no central directory)).");
}

TEST_F(ArchiveReviewMatch, OtherArchivesAndDiskImagesAreNotInspected) {
    for (const std::string name : {"Installer.dmg", "backup.tar.gz", "song.RAR"}) {
        // The content is no real archive, and the result does not mention that: for these types
        // the extension is enough.
        tree_.file(name, "whatever");
        EXPECT_EQ(matchesOf(name),
                  (ArchiveInspector::EntryMatches{
                      .reviewMatches = {{path(name), "ARCHIVE-uninspected", L::core::archive::reviewUninspected()}}}))
            << name;
    }
    tree_.file("notes.txt", "text");
    EXPECT_EQ(matchesOf("notes.txt"), ArchiveInspector::EntryMatches{});
    // This file was never created. A name without an archive extension gives an empty result even
    // so.
    EXPECT_EQ(matchesOf("no-extension"), ArchiveInspector::EntryMatches{});
}

// The extension decides as lower-cased, Unicode included ("\u212A", the Kelvin sign, lower-cases
// to "k"); a name with no extension, a leading dot only or a long extension is no archive.
TEST_F(ArchiveReviewMatch, TellsAnArchiveByItsLowerCasedExtension) {
    // The path is left empty here and filled in for each archive in the loop, as it is the only
    // part that differs.
    const ArchiveInspector::EntryMatches uninspected{
        .reviewMatches = {{"", "ARCHIVE-uninspected", L::core::archive::reviewUninspected()}}};
    const struct {
        std::string name;
        bool isArchive;
    } cases[] = {
        {"setup.P\u212AG", true},
        {"setup.PKG", true},
        {"disk.SparseImage", true},
        {"a.b.ISO", true},
        {"Pack.CRATE", true},
        {"x.\u00C9dmg", false},
        {".dmg", false},
        {"a.", false},
        {"dmg", false},
        {"a.sparseimages", false},
        {"a.txt", false},
        {"a.TXT", false},
        {"a.abcdefghijklmnopqrstuvwxyz", false},
        {"a.\u212Aab", false},
    };
    for (const auto& [name, isArchive] : cases) {
        ArchiveInspector::EntryMatches expected = isArchive ? uninspected : ArchiveInspector::EntryMatches{};
        if (isArchive) expected.reviewMatches[0].path = path(name);
        EXPECT_EQ(matchesOf(name), expected) << name;
    }
}

}  // namespace
}  // namespace qm
