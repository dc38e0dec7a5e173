/*
 * Runs the whole archive duplicate scan on fixture trees holding archive folders, destinations and
 * an iCloud Drive folder. A row offering removal needs a destination file with the same content,
 * and without verification or destinations the folders are merely measured. The tests follow files
 * from discovery through hashing to rows, coverage and progress lines, and check which files must
 * stay out. The last ones cancel a scan midway and repeat one, to show what the hash cache keeps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/duplicates/HashCache.h"
#include "core/duplicates/HashedBlockTestHook.h"
#include "core/fs/DatalessTestMark.h"
#include "core/fs/FileIdentityReading.h"
#include "core/scan/ProviderRegistry.h"
#include "support/Thrown.h"
#include "tests/core/providers/duplicates/ArchiveDuplicateTestSupport.h"

namespace qm {
namespace {

using Strings = std::vector<std::string>;
using testing::ArchiveRun;
using testing::iCloudDrive;
namespace archive = L::core::archiveDuplicate;

// Both contents have the same length, so a size check cannot tell them apart and the bytes have to
// be compared.
const std::string photoBytes(4096, 'p');
const std::string otherBytes(4096, 'q');

LocationCoverage labelled(const std::string& label, LocationStatus status) {
    return {label, "archiveDuplicates", std::move(status), 0};
}

TEST(ArchiveDuplicateScanTest, DescriptorIsTheRegistrysEntry) {
    EXPECT_EQ(ArchiveDuplicateProvider().descriptor(), ProviderRegistry::descriptor("archiveDuplicates"));
}

// Even an empty home gets coverage rows, so the result shows that the iCloud locations were
// considered.
TEST(ArchiveDuplicateScanTest, WithoutArchiveFoldersOnlyTheTwoLabelsAreCovered) {
    ArchiveRun run;
    run.scan();
    EXPECT_EQ(run.coverage,
              (std::vector<LocationCoverage>{
                  labelled("iCloud Drive", {LocationStatus::NotScanned{archive::coverageVerificationOff()}}),
                  labelled("iCloud Drive (Archive)", {LocationStatus::NotPresent{}})}));
    EXPECT_TRUE(run.candidates.empty());
}

TEST(ArchiveDuplicateScanTest, FoldersNotComparedAreMeasuredAndShownOnly) {
    ArchiveRun off;
    off.tree.file("home/Photos (Archive)/a.jpg", photoBytes);
    // A destination is set but verification is still off, so the row asks for it to be enabled.
    // The second run below reverses this: verification on, no destination, and the row asks for
    // one.
    off.scope.archiveDestinationRoots = {"~/Backup"};
    off.scan();
    const std::string archiveFolder = off.path("home/Photos (Archive)");
    ASSERT_EQ(off.candidates.size(), 1U);
    const Candidate& row = off.candidates[0];
    EXPECT_EQ(row.id.rawValue, "info:archive:" + archiveFolder);
    EXPECT_EQ(row.group, "Photos (Archive)");
    EXPECT_EQ(row.summary, archive::notComparedSummaryEnableVerification());
    EXPECT_EQ(row.size.fileCount, 1);
    EXPECT_FALSE(row.isSelectable());
    EXPECT_TRUE(row.availableMethods.empty());
    ASSERT_EQ(off.coverage.size(), 2U);
    EXPECT_EQ(off.coverage[0].path, "iCloud Drive");
    EXPECT_EQ(off.coverage[1].path, archiveFolder);
    EXPECT_TRUE(std::holds_alternative<LocationStatus::Scanned>(off.coverage[1].status.value));

    ArchiveRun on;
    on.tree.folder(iCloudDrive + "/Archive");
    on.scope.verifyDuplicates = true;
    on.scan();
    ASSERT_EQ(on.candidates.size(), 1U);
    EXPECT_EQ(on.candidates[0].summary, archive::notComparedSummaryChooseDestinations());
    EXPECT_EQ(on.coverage.size(), 1U);
}

// A fixture home with a home archive folder, an iCloud Drive archive folder and one destination.
struct VerifiedRun : ArchiveRun {
    // The files are chosen by outcome: a.jpg has two identical copies, b.jpg has a copy of equal
    // size but other bytes, and .DS_Store gets no row although its bytes match a.jpg in the
    // destination.
    VerifiedRun() {
        tree.file("home/Photos (Archive)/a.jpg", photoBytes);
        tree.file("home/Photos (Archive)/b.jpg", otherBytes);
        tree.file("home/Photos (Archive)/.DS_Store", photoBytes);
        tree.file("home/Photos (Archive)/cloud.jpg", photoBytes);
        tree.file("home/Backup/0copy.jpg", photoBytes);
        tree.file("home/Backup/a.jpg", photoBytes);
        tree.file("home/Backup/b.jpg", std::string(4096, 'r'));
        tree.file("home/Backup/linked-original.jpg", std::string(2048, 'l'));
        // Both names refer to the same data on disk, so this is not a second copy: removing one
        // would free nothing. No row may come of it.
        tree.hardLink("home/Photos (Archive)/linked.jpg", "home/Backup/linked-original.jpg");
        // One byte longer than the other contents, 4097 instead of 4096, so it can match only its
        // own copy.
        tree.file(iCloudDrive + "/Archive/x.bin", otherBytes + "x");
        tree.file("home/Backup/x.bin", otherBytes + "x");
        scope.verifyDuplicates = true;
        scope.archiveDestinationRoots = {"~/Backup"};
    }
};

TEST(ArchiveDuplicateScanTest, OnlyArchiveFilesProvenIdenticalAreOffered) {
    VerifiedRun run;
    // The mark has to stay alive during the scan. The file's bytes do match a copy, but a file
    // marked as cloud-only is held back without a proof.
    const DatalessTestMark cloudOnly(run.path("home/Photos (Archive)/cloud.jpg"));
    run.scan();
    const std::string photos = run.path("home/Photos (Archive)");
    const std::string drive = run.path(iCloudDrive + "/Archive");
    EXPECT_EQ(run.locations(), (Strings{photos + "/a.jpg", photos + "/cloud.jpg", drive + "/x.bin"}));

    const Candidate& verified = run.candidates[0];
    EXPECT_TRUE(verified.isSelectable());
    ASSERT_TRUE(verified.duplicate());
    // The name 0copy.jpg sorts first and is just as identical, but the copy that shares the
    // archive file's name is preferred.
    EXPECT_EQ(verified.duplicate()->survivorPath, run.path("home/Backup/a.jpg"));
    EXPECT_EQ(verified.evidence.at(1).title.english, "Survivor: ~/Backup/a.jpg");
    // The evidence shows the first 16 of the digest's 64 digits and an ellipsis.
    EXPECT_EQ(verified.evidence.at(0).detail->english, verified.duplicate()->sha256.substr(0, 16) + "…");
    EXPECT_EQ(verified.id.rawValue, "path:" + photos + "/a.jpg");
    EXPECT_EQ(verified.size.logical, ByteCount{4096});

    const Candidate& cloud = run.candidates[1];
    EXPECT_EQ(cloud.restrictions(), (std::vector<Restriction>{{Restriction::CloudPlaceholder{}}}));
    EXPECT_FALSE(cloud.duplicate());
    EXPECT_FALSE(cloud.isSelectable());

    // The iCloud Drive copy is proven too, but live cloud data is never removed from here.
    const Candidate& live = run.candidates[2];
    EXPECT_TRUE(live.duplicate());
    EXPECT_TRUE(live.availableMethods.empty());
    EXPECT_EQ(live.restrictions(),
              (std::vector<Restriction>{{Restriction::NotDeletableHere{archive::verifiedRestrictionLiveCloud()}}}));

    for (const auto& candidate : run.candidates) EXPECT_FALSE(candidate.location.starts_with(run.path("home/Backup")));
    Strings summaries;
    for (const auto& line : run.progress) {
        if (line.ends_with("protected files kept")) summaries.push_back(line);
    }
    // There is one summary per archive folder. The placeholder counts as manual review, and the
    // iCloud Drive file counts as verified even though it cannot be removed here.
    EXPECT_EQ(summaries, (Strings{"1 verified duplicates, 1 for manual review, 0 protected files kept",
                                  "1 verified duplicates, 0 for manual review, 0 protected files kept"}));
}

TEST(ArchiveDuplicateScanTest, ArchiveFoldersNeverServeAsEachOthersSurvivors) {
    ArchiveRun run;
    run.tree.file("home/Photos (Archive)/a.jpg", photoBytes);
    run.tree.file(iCloudDrive + "/Archive/a.jpg", photoBytes);
    run.scope.verifyDuplicates = true;
    // Each archive folder is named as a destination for the other. If that were accepted, each
    // copy would vouch for the other and both could be removed.
    run.scope.archiveDestinationRoots = {run.path(iCloudDrive + "/Archive"), "~/Photos (Archive)"};
    run.scan();
    EXPECT_TRUE(run.candidates.empty());
}

// A plan records an item's path and its survivor's in UTF-8 JSON: a file named in other bytes on
// either side (as some Linux programs write names) must give no row, or planning it fails.
TEST(ArchiveDuplicateScanTest, ANameInOtherBytesOnEitherSideGivesNoRow) {
    const struct {
        // The byte E9 is é in Latin-1, but followed by a dot it is not valid UTF-8. The pair b.jpg
        // is the control: its row shows that the scan did run and compare.
        std::string archived;
        std::string survivor;
    } cases[] = {{"caf\xe9.jpg", "a.jpg"}, {"a.jpg", "caf\xe9.jpg"}};
    for (const auto& [archived, survivor] : cases) {
        SCOPED_TRACE(survivor);
        ArchiveRun run;
        run.tree.file("home/Photos (Archive)/" + archived, photoBytes);
        run.tree.file("home/Backup/" + survivor, photoBytes);
        run.tree.file("home/Photos (Archive)/b.jpg", otherBytes);
        run.tree.file("home/Backup/b.jpg", otherBytes);
        run.scope.verifyDuplicates = true;
        run.scope.archiveDestinationRoots = {"~/Backup"};
        run.scan();
        EXPECT_EQ(run.names(), Strings{"b.jpg"});
    }
}

TEST(ArchiveDuplicateScanTest, ExcludedAndOverlappingDestinations) {
    VerifiedRun run;
    run.tree.folder("home/Excluded");
    // The list mixes destinations that overlap an archive folder, do not exist, or are excluded
    // with one that is usable. The missing folder leaves no coverage row.
    run.scope.archiveDestinationRoots = {"~", "~/Photos (Archive)/inner", "~/Missing", "~/Excluded", "~/Backup"};
    run.tree.folder("home/Photos (Archive)/inner");
    run.scope.excludedPaths = {"~/Excluded", "~/Backup/a.jpg"};
    run.scan();
    Strings paths;
    for (const auto& record : run.coverage) paths.push_back(record.path);
    const LocationCoverage excluded{run.path("home/Excluded"),
                                    "archiveDuplicates",
                                    {LocationStatus::NotScanned{archive::coverageDestinationExcluded()}},
                                    0};
    EXPECT_EQ(run.coverage.at(0), excluded);
    // "~" holds both archive folders and is never used; "inner" lies in the first one.
    EXPECT_EQ(paths, (Strings{run.path("home/Excluded"), run.path("home/Backup"), run.path("home/Photos (Archive)"),
                              run.path("home/Photos (Archive)/inner"), run.path("home/Excluded"),
                              run.path("home/Backup"), run.path(iCloudDrive + "/Archive")}));
    // The excluded copy is no survivor; the other identical copy is.
    ASSERT_FALSE(run.candidates.empty());
    EXPECT_EQ(run.candidates[0].duplicate()->survivorPath, run.path("home/Backup/0copy.jpg"));
}

TEST(ArchiveDuplicateScanTest, CancellationEndsTheScanWithoutAReviewRowAndKeepsTheHashes) {
    VerifiedRun run;
    run.hashCache = std::make_shared<HashCache>(run.path("cache/hashes.json"));
    const ScanContext context = run.context();
    // Passes the row on before cancelling, so the first row is recorded and the scan stops at its
    // next check.
    auto emit = [&](ScanEvent event) {
        const bool isRow = std::holds_alternative<ScanEvent::Candidate>(event.value);
        run.emit()(std::move(event));
        if (isRow) context.control->cancel();
    };
    testing::thrown<CancellationError>([&] { ArchiveDuplicateProvider().scan(context, emit); });
    EXPECT_EQ(run.candidates.size(), 1U);
    // The summary line is not written for a folder that was cut short.
    EXPECT_TRUE(run.progress.empty());
    EXPECT_TRUE(std::filesystem::exists(run.path("cache/hashes.json")));
}

TEST(ArchiveDuplicateScanTest, CancellationInsideAFileEndsTheScanWithoutAReviewRowAndKeepsTheHashes) {
    constexpr std::uint64_t mebibyte = 1 << 20;
    ArchiveRun run;
    run.tree.file("home/Photos (Archive)/a.jpg", photoBytes);
    // At 9 MiB the file is still unfinished at the checkpoint where the hashing stops, 1 + 7 = 8
    // MiB in. A file of 8 MiB or less could be read to its end before the cancellation is seen.
    run.tree.file("home/Photos (Archive)/big.bin", 9 * mebibyte);
    run.tree.file("home/Photos (Archive)/c.jpg", otherBytes);
    run.tree.file("home/Backup/a.jpg", photoBytes);
    run.tree.file("home/Backup/big.bin", 9 * mebibyte);
    run.tree.file("home/Backup/c.jpg", otherBytes);
    run.scope.verifyDuplicates = true;
    run.scope.archiveDestinationRoots = {"~/Backup"};
    run.hashCache = std::make_shared<HashCache>(run.path("cache/hashes.json"));
    const ScanContext context = run.context();
    // Cancelled after the first block of the archive copy: the hashing stops at its next checkpoint,
    // 7 MiB further into the same file.
    const std::string big = run.path("home/Photos (Archive)/big.bin");
    // The hook must outlive the scan. It is told about every hashed file, so the path check limits
    // the cancellation to the archive copy.
    const HashedBlockTestHook cancelInside([&](const std::string& path, std::uint64_t bytesRead) {
        if (path == big && bytesRead == mebibyte) context.control->cancel();
    });
    testing::thrown<CancellationError>([&] { ArchiveDuplicateProvider().scan(context, run.emit()); });

    EXPECT_EQ(run.locations(), (Strings{run.path("home/Photos (Archive)/a.jpg")}));
    EXPECT_TRUE(run.progress.empty());
    // A second cache object reads the file back, which shows that the hashes reached the disk and
    // not just the memory of the first.
    const HashCache saved(run.path("cache/hashes.json"));
    EXPECT_EQ(saved.count(), 2U) << "both copies of a.jpg, nothing of the file cut short";
    EXPECT_TRUE(saved.lookup(lstatIdentity(run.path("home/Backup/a.jpg"))));
}

TEST(ArchiveDuplicateScanTest, ASecondRunTakesTheHashesFromTheCache) {
    VerifiedRun first;
    first.hashCache = std::make_shared<HashCache>(first.path("cache/hashes.json"));
    first.scan();
    const std::size_t known = first.hashCache->count();
    EXPECT_GT(known, 0U);
    // Rows are appended to the same vector, so without clearing it the second scan would leave
    // six.
    first.candidates.clear();
    first.scan();
    // Unchanged files must find their earlier entries; a new key for the same file would raise the
    // count.
    EXPECT_EQ(first.hashCache->count(), known);
    // No file is marked cloud-only in this test, so cloud.jpg is an ordinary duplicate beside
    // a.jpg and x.bin.
    EXPECT_EQ(first.candidates.size(), 3U);
}

}  // namespace
}  // namespace qm
