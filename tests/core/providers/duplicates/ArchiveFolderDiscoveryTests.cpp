/*
 * Checks how archive folders are found in the home and in iCloud Drive, how their names are
 * matched, and how the coverage of a folder is reported. The discovery tests share one fixture
 * tree and vary the scope before calling find. The other tests call the provider's static helpers
 * directly with made-up entries and gaps, so they need no real archive contents.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/providers/duplicates/ArchiveDuplicateTestSupport.h"

namespace qm {
namespace {

using Strings = std::vector<std::string>;
using Provider = ArchiveDuplicateProvider;
using testing::iCloudDrive;

// Mixes matches with near misses. The home's plain Archive, the name without a closing
// parenthesis, Photos, the zip file and the symbolic link must stay out of the results under every
// scope used here.
struct DiscoveryRun : testing::ArchiveRun {
    DiscoveryRun() {
        tree.folder("home/Taxes (archive)");
        tree.folder("home/Archive");
        tree.folder("home/Taxes(Archive");
        tree.folder(iCloudDrive + "/Archive");
        tree.folder(iCloudDrive + "/2019 archive");
        tree.folder(iCloudDrive + "/Archived mail");
        tree.folder(iCloudDrive + "/Photos");
        tree.file(iCloudDrive + "/archive.zip", "zip");
        tree.symlink(iCloudDrive + "/linked archive", path(iCloudDrive + "/Photos"));
    }
    Strings find() { return Provider::findArchiveFolders(context(), emit()); }
};

TEST(ArchiveFolderDiscoveryTest, HomeMarkerNeedsBothParenthesesAndICloudDriveNeedsVerification) {
    DiscoveryRun off;
    EXPECT_EQ(off.find(), (Strings{off.path("home/Taxes (archive)")}));

    DiscoveryRun on;
    on.scope.verifyDuplicates = true;
    // The home folder comes first, then the iCloud Drive folders sorted by name: "2019 archive"
    // was created after "Archive" but is expected before it.
    EXPECT_EQ(on.find(), (Strings{on.path("home/Taxes (archive)"), on.path(iCloudDrive + "/2019 archive"),
                                  on.path(iCloudDrive + "/Archive"), on.path(iCloudDrive + "/Archived mail")}));
    EXPECT_TRUE(on.coverage.empty());
}

TEST(ArchiveFolderDiscoveryTest, ExcludedLocationsAreNotListedOrDropped) {
    DiscoveryRun drive;
    drive.scope.verifyDuplicates = true;
    drive.scope.excludedPaths = {"~/Library/Mobile Documents"};
    EXPECT_EQ(drive.find(), (Strings{drive.path("home/Taxes (archive)")}));
    EXPECT_TRUE(drive.coverage.empty());

    DiscoveryRun everything;
    everything.scope.verifyDuplicates = true;
    // Excluding the root of the file system covers the home as well, so even the marked home
    // folder disappears.
    everything.scope.excludedPaths = {"/"};
    EXPECT_TRUE(everything.find().empty());
    EXPECT_TRUE(Provider::isIncluded("~/Archive", testing::ArchiveRun().context()));
}

TEST(ArchiveFolderDiscoveryTest, NamesMatchIgnoringCaseAndCanonicalSpelling) {
    EXPECT_TRUE(Provider::nameContains("Old ARCHIVES", "archive"));
    EXPECT_TRUE(Provider::nameContains("Photos (Archive)", "archive"));
    EXPECT_TRUE(Provider::nameContains("Caf\xC3\xA9 (ARCHIVE)", "(Archive)"));
    // The first text spells the accented letter as e plus a combining accent, the second as one
    // code point. They count as equal, while the plain e on the next line is a different letter.
    EXPECT_TRUE(Provider::nameContains("Cafe\xCC\x81 archive", "caf\xC3\xA9 archive"));
    EXPECT_FALSE(Provider::nameContains("Cafe archive", "caf\xC3\xA9 archive"));
}

MeasuredEntry listed(const std::string& path, std::uint64_t allocated) {
    FileIdentity identity;
    identity.allocated = allocated;
    return {path, identity};
}

TEST(ArchiveFolderDiscoveryTest, FolderCoverageCountsAllocatedBytesAndReportsGaps) {
    testing::ArchiveRun run;
    const ScanContext context = run.context();
    // The sum is 4096 + 8192 + 0 = 12288 bytes. The entry without allocated bytes still counts as
    // an item, which gives 3.
    const std::vector<MeasuredEntry> entries{listed(run.home() + "/a", 4096), listed(run.home() + "/b", 8192),
                                             listed(run.home() + "/c", 0)};
    Provider::emitFolderCoverage(run.home(), entries, {}, context, run.emit());
    EXPECT_EQ(run.coverage.at(0).status, (LocationStatus{LocationStatus::Scanned{3, ByteCount{12288}}}));
    EXPECT_TRUE(run.progress.empty());

    // The same entries with a gap turn the status from scanned to partial, with the 2 denied items
    // as its last number, and add a progress line.
    ContentInspection gaps;
    gaps.gaps = {{InspectionGap::AccessDenied{2}}};
    Provider::emitFolderCoverage(run.home(), entries, gaps, context, run.emit());
    EXPECT_EQ(run.coverage.at(1).status, (LocationStatus{LocationStatus::Partial{3, ByteCount{12288}, 2}}));
    ASSERT_EQ(run.progress.size(), 1U);
    EXPECT_EQ(run.progress[0], "~: not everything was looked at — " + gaps.gapSummary());

    // A path outside the home is written out in full, where the home itself was shortened to a
    // tilde.
    Provider::emitFolderCoverage("/elsewhere", entries, gaps, context, run.emit());
    EXPECT_TRUE(run.progress.at(1).starts_with("/elsewhere: "));
}

TEST(ArchiveFolderDiscoveryTest, IncompleteICloudDriveReasonWrapsTheGaps) {
    const LocalizedMessage gap = InspectionGap{InspectionGap::AccessDenied{1}}.message();
    const LocalizedMessage reason = Provider::iCloudIncompleteReason(gap);
    EXPECT_EQ(reason.english, "iCloud Drive could not be listed completely (" + gap.english + ").");
}

}  // namespace
}  // namespace qm
