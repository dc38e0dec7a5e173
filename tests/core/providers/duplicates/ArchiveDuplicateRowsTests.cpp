/*
 * Checks how ArchiveDuplicateProvider turns a comparison result into a row, calling its static
 * functions directly on entries and proofs built in code. A verified row is offered for removal
 * only while nothing speaks against it, and an ambiguous row only explains itself. The last test
 * covers the ordering that prefers copies with the archive file's own name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "tests/core/providers/duplicates/ArchiveDuplicateTestSupport.h"

namespace qm {
namespace {

using Provider = ArchiveDuplicateProvider;
namespace archive = L::core::archiveDuplicate;

const std::string home = "/home/tester";
const std::string folder = home + "/Photos (Archive)";

MeasuredEntry file() {
    FileIdentity identity;
    identity.size = 10;
    identity.allocated = 4096;
    return {folder + "/a.jpg", identity};
}

// Stands in for a finished comparison. The digest has 64 characters, the length of a SHA-256 value
// in hexadecimal; the differences are what separates a plain proof from one that is held back.
DuplicateInfo proof(const std::string& survivor, std::vector<LocalizedMessage> differences = {}) {
    return DuplicateInfo{.survivorPath = survivor,
                         .survivorIdentity = {},
                         .sha256 = std::string(64, 'f'),
                         .metadataDifferences = std::move(differences),
                         .verifiedAt = {}};
}

TEST(ArchiveDuplicateRowsTest, MetadataDifferencesHoldAVerifiedCopyBack) {
    const ScanContext context = testing::makeContext(home);
    const Candidate plain = Provider::verifiedRow(folder, file(), proof(home + "/Backup/a.jpg"), false, context);
    EXPECT_EQ(plain.evidence.size(), 2U);
    EXPECT_EQ(plain.availableMethods.size(), 2U);
    EXPECT_EQ(plain.uncertainty(), (std::vector<LocalizedMessage>{archive::verifiedUncertainty()}));

    // Same content, but one metadata difference: the evidence grows from two entries to three,
    // both methods disappear, and a restriction names the difference.
    const Candidate differing = Provider::verifiedRow(
        folder, file(), proof(home + "/Backup/a.jpg", {LocalizedMessage::verbatim("Finder tags differ")}), false,
        context);
    EXPECT_EQ(differing.evidence.size(), 3U);
    EXPECT_EQ(differing.evidence[2].title, archive::verifiedEvidenceMetadataDifferences());
    ASSERT_EQ(differing.restrictions().size(), 1U);
    EXPECT_EQ(differing.restrictions()[0].message().english, "Metadata differs: Finder tags differ");
    EXPECT_TRUE(differing.availableMethods.empty());
    EXPECT_FALSE(differing.isSelectable());
}

TEST(ArchiveDuplicateRowsTest, SurvivorIsShownShortOnlyBelowTheHome) {
    const ScanContext context = testing::makeContext(home);
    // The survivor's path is the second evidence entry. The text is returned by value, so it
    // outlives the temporary row.
    const auto survivorText = [&](const std::string& survivor) {
        return Provider::verifiedRow(folder, file(), proof(survivor), false, context).evidence.at(1).title.english;
    };
    EXPECT_EQ(survivorText(home + "/Backup/a.jpg"), "Survivor: ~/Backup/a.jpg");
    EXPECT_EQ(survivorText("/Volumes/Disk/a.jpg"), "Survivor: /Volumes/Disk/a.jpg");
    // The path /home/tester2/a.jpg starts with the text of the home but lies beside it, so a bare
    // prefix test would wrongly shorten it.
    EXPECT_EQ(survivorText(home + "2/a.jpg"), "Survivor: " + home + "2/a.jpg");
}

TEST(ArchiveDuplicateRowsTest, AmbiguousRowsSayWhyAndOfferNothing) {
    const ScanContext context = testing::makeContext(home);
    const std::vector<LocalizedMessage> reasons{LocalizedMessage::verbatim("First."),
                                                LocalizedMessage::verbatim("Second.")};
    const Candidate row = Provider::ambiguousRow(folder, file(), reasons, context);
    // The summary joins all reasons with a space, while the restriction holds just the first.
    EXPECT_EQ(row.summary.english, "First. Second.");
    EXPECT_EQ(row.restrictions(), (std::vector<Restriction>{{Restriction::ManualReview{reasons[0]}}}));
    EXPECT_EQ(row.priority, Priority::checkDependencies);
    EXPECT_EQ(row.group, "Photos (Archive)");
    EXPECT_EQ(row.name, LocalizedMessage::verbatim("a.jpg"));
    EXPECT_FALSE(row.isSelectable());
    // With no reasons given, the restriction still needs a message and takes the fallback text.
    EXPECT_EQ(Provider::ambiguousRow(folder, file(), {}, context).restrictions(),
              (std::vector<Restriction>{{Restriction::ManualReview{archive::ambiguousFallback()}}}));
}

TEST(ArchiveDuplicateRowsTest, SameNameFirstPutsCopiesOfTheArchiveNameFirst) {
    // The directories would sort the other way round, /d/1 before /d/2, so the name has to decide.
    const MeasuredEntry same{"/d/2/a.jpg", {}};
    const MeasuredEntry other{"/d/1/b.jpg", {}};
    EXPECT_TRUE(Provider::sameNameFirst("a.jpg", same, other));
    EXPECT_FALSE(Provider::sameNameFirst("a.jpg", other, same));
    // An entry must not come before itself; sorting with a comparison that breaks this rule is
    // undefined.
    EXPECT_FALSE(Provider::sameNameFirst("a.jpg", same, same));
}

}  // namespace
}  // namespace qm
