/*
 * Scans made-up device backups in a temporary home and compares the rows, one for each backup
 * folder, and the single coverage entry for the backup root. A test writes property lists through
 * BackupRun, scans, and reads what emit() collected; rows follow the order of the folder names, so
 * an index stands for a folder. Missing or damaged lists must still leave a row with fallback
 * texts. A root that is absent, excluded, unreadable or closed to the user must be told apart by
 * its status, and a cancelled scan must report nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/fs/FileSystemError.h"
#include "core/providers/backup/DeviceBackupProvider.h"
#include "core/scan/ProviderRegistry.h"
#include "support/FixtureTree.h"
#include "support/Thrown.h"
#include "support/UnprivilegedChild.h"
#include "tests/core/providers/ProviderEvents.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using Strings = std::vector<std::string>;
namespace backup = L::core::deviceBackup;

// Wraps the body in the top-level dictionary of an XML property list. The body is inserted
// unescaped, so it has to be well-formed pairs of key and value; an empty one gives a valid, empty
// dictionary.
std::string plist(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>)" +
           body + "</dict></plist>\n";
}

// Relative to the fixture tree, which is why it starts with the home folder.
const std::string backupRoot = "home/Library/Application Support/MobileSync/Backup";

struct BackupRun : testing::ProviderEvents {
    testing::FixtureTree tree;

    // Creates the home alone. The backup root stays absent until a test writes to it, which the
    // test for a missing root depends on.
    BackupRun() { tree.folder("home"); }
    std::string root() const { return tree.path(backupRoot).string(); }
    void write(const std::string& backupName, const std::string& file, const std::string& content) {
        tree.file(backupRoot + "/" + backupName + "/" + file, content);
    }

    void scan(const ScanContext& context) { DeviceBackupProvider().scan(context, emit()); }
    // The music profile protects backups; the source's own description is seen without it.
    void scan() {
        ScanContextFields fields = testing::contextFields(tree.path("home").string());
        fields.protection = ProtectionEngine(ProtectionProfile{}, {}, tree.path("home").string());
        scan(ScanContext(std::move(fields)));
    }

    // Titles of one row's evidence in order; an index without a row throws instead of reading past
    // the end.
    Strings evidence(std::size_t index) const {
        Strings texts;
        for (const auto& line : candidates.at(index).evidence) texts.push_back(line.title.english);
        return texts;
    }
};

LocationCoverage row(const std::string& root, LocationStatus status) {
    return {root, "deviceBackups", std::move(status), 0};
}

TEST(DeviceBackupProviderTest, DescriptorIsTheRegistrysEntry) {
    EXPECT_EQ(DeviceBackupProvider().descriptor(), ProviderRegistry::descriptor("deviceBackups"));
}

// An absent root and an empty one are different answers: the first is not present, the second was
// scanned and held 0 entries and 0 bytes.
TEST(DeviceBackupProviderTest, AMissingOrEmptyRootIsReported) {
    BackupRun missing;
    missing.scan();
    EXPECT_EQ(missing.coverage, (std::vector<LocationCoverage>{row(missing.root(), {LocationStatus::NotPresent{}})}));
    EXPECT_TRUE(missing.candidates.empty());

    BackupRun empty;
    empty.tree.folder(backupRoot);
    empty.scan();
    EXPECT_EQ(empty.coverage,
              (std::vector<LocationCoverage>{row(empty.root(), {LocationStatus::Scanned{0, ByteCount{0}}})}));
}

TEST(DeviceBackupProviderTest, DescribesEachBackupFromItsPropertyLists) {
    BackupRun run;
    run.write("A-backup", "Info.plist",
              plist("<key>Device Name</key><string>Ada's iPhone</string>"
                    "<key>Product Type</key><string>iPhone15,2</string>"
                    "<key>Product Version</key><string>17.5</string>"
                    "<key>Last Backup Date</key><date>2024-01-02T10:00:00Z</date>"));
    run.write("A-backup", "Manifest.plist", plist("<key>IsEncrypted</key><true/>"));
    run.write(
        "A-backup", "Status.plist",
        plist("<key>SnapshotState</key><string>finished</string><key>Date</key><date>2024-03-04T05:06:07Z</date>"));
    run.write("A-backup", "Manifest.db", std::string(100, 'x'));
    run.tree.folder(backupRoot + "/00008030-001A2B3C4D5E6F70");
    // Both values have the wrong type, a string where a boolean belongs and an integer where a
    // text belongs. They count as missing, so the row says unencrypted and an unknown state.
    run.write("00008030-001A2B3C4D5E6F70", "Manifest.plist", plist("<key>IsEncrypted</key><string>yes</string>"));
    run.write("00008030-001A2B3C4D5E6F70", "Status.plist", plist("<key>SnapshotState</key><integer>3</integer>"));
    run.write("00008030-001A2B3C4D5E6F70", "data", "x");
    // A file beside the backups gives no row but is still a listed entry: two folders and this
    // file make the 3 in the coverage.
    run.tree.file(backupRoot + "/stray.txt", 5);
    run.scan();

    ASSERT_EQ(run.candidates.size(), 2u);
    // Every listed entry counts; the bytes are those the backups measured.
    const ByteCount measured = run.candidates[0].size.preferredBytes().value_or(ByteCount{}) +
                               run.candidates[1].size.preferredBytes().value_or(ByteCount{});
    // The expected total is taken from the rows themselves, so without this check the comparison
    // below would also pass if nothing had been measured.
    EXPECT_GT(measured, ByteCount{0});
    EXPECT_EQ(run.coverage, (std::vector<LocationCoverage>{row(run.root(), {LocationStatus::Scanned{3, measured}})}));

    // Folders in path order: "00008030..." before "A-backup".
    const Candidate& bare = run.candidates[0];
    // Without an Info.plist the folder name takes the place of the device name.
    EXPECT_EQ(bare.name.english, "00008030-001A2B3C4D5E6F70 backup");
    // Three lines instead of four: with no date in any list, the line about the last backup is
    // left out and not shown as unknown.
    EXPECT_EQ(run.evidence(0), (Strings{"Device: 00008030-001A2B3C4D5E6F70 (unknown device), iOS ?",
                                        "Unencrypted backup", "Snapshot state: unknown"}));

    const Candidate& ada = run.candidates[1];
    EXPECT_EQ(ada.location, run.root() + "/A-backup");
    EXPECT_EQ(ada.name, backup::backupName("Ada's iPhone"));
    EXPECT_EQ(ada.group, "iPhone & iPad backups");
    EXPECT_EQ(ada.owner(), backup::ownerFinder());
    EXPECT_EQ(ada.itemClass, ItemClass::personalData);
    // Both ways of deleting are offered, but as personal data the backup is kept by default and
    // not recommended for removal.
    EXPECT_EQ(ada.priority, Priority::keepByDefault);
    EXPECT_FALSE(ada.isRecommended);
    EXPECT_EQ(ada.requiredPermission, Permission::fullDiskAccess);
    EXPECT_EQ(ada.availableMethods,
              (std::vector<DeletionMethod>{{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}}));
    ASSERT_EQ(ada.evidence.size(), 4u);
    EXPECT_EQ(ada.evidence[0].title.english, "Device: Ada's iPhone (iPhone15,2), iOS 17.5");
    EXPECT_EQ(ada.evidence[0].ruleID, RuleID("H"));
    // The status list's date wins over the info list's.
    const Timestamp statusDate = std::chrono::system_clock::time_point(std::chrono::seconds(1'709'528'767));
    // The seconds stand for 2024-03-04 05:06:07 UTC, the date in Status.plist; Info.plist says 2
    // January.
    EXPECT_EQ(ada.evidence[1].title,
              backup::evidenceLastBackup(MessageDate{statusDate, DateStyle::abbreviated, TimeStyle::shortened}));
    EXPECT_EQ(ada.evidence[2].title, backup::evidenceEncrypted());
    EXPECT_EQ(ada.evidence[3].title.english, "Snapshot state: finished");
    EXPECT_EQ(ada.evidence[3].detail, backup::evidenceMetadataOnly());
    EXPECT_EQ(ada.evidence[3].confidence, Confidence::medium);
}

// Backups inside a place the user chose not to scan are never read.
TEST(DeviceBackupProviderTest, AnExcludedRootIsNotEntered) {
    // Neither path is the root itself. Both lie above it, so an exclusion has to reach down to
    // everything inside.
    for (const std::string excluded : {"/", "~/Library"}) {
        SCOPED_TRACE(excluded);
        BackupRun run;
        // A readable backup is in place, so the absence of rows comes from the exclusion and not
        // from an empty folder.
        run.write("A-backup", "Info.plist", plist("<key>Device Name</key><string>Ada's iPhone</string>"));
        ScanContextFields fields = testing::contextFields(run.tree.path("home").string());
        fields.scope.excludedPaths = {excluded};
        run.scan(ScanContext(std::move(fields)));
        EXPECT_EQ(run.coverage, (std::vector<LocationCoverage>{
                                    row(run.root(), {LocationStatus::NotScanned{L::core::scan::coverageExcluded()}})}));
        EXPECT_TRUE(run.candidates.empty());
    }
}

// Each folder has its own kind of unusable list, except C, which is intact and serves as the
// target of D's link. One bad list must not cost the folder its row or stop the others.
TEST(DeviceBackupProviderTest, DamagedOrHostilePropertyListsFallBackWithoutBlocking) {
    BackupRun run;
    run.write("B", "Info.plist", "<?xml version=\"1.0\"?><plist><dict><key>Device Name</key><string>unterminated");
    // The eight characters of a binary list's header and three more bytes, 11 in all. The header
    // is recognisable, but there is no room for the 32-byte trailer such a list ends with.
    run.write("B", "Manifest.plist", std::string("bplist00\xff\xff\xff", 11));
    // Opening a pipe for reading normally waits for a writer, and none comes here, so a careless
    // read would hang the test instead of failing it.
    run.tree.fifo(backupRoot + "/B/Status.plist");
    run.write("C", "Info.plist", plist("<key>Device Name</key><string>Link</string>"));
    // The target is a valid list that names its device "Link". If the link were followed, this row
    // would be called "Link backup" too.
    run.tree.symlink(backupRoot + "/D/Info.plist", "../C/Info.plist");
    // One byte above the largest size the provider accepts for a property list.
    run.tree.file(backupRoot + "/E/Info.plist", DeviceBackupProvider::largestPropertyList + 1);
    // Replaces the 13 characters of "<dict></dict>" with an array. The result is still a valid
    // property list, but its top level is no dictionary to look keys up in.
    run.write("F", "Info.plist", plist("").replace(plist("").find("<dict>"), 13, "<array></array>"));
    run.scan();
    ASSERT_EQ(run.candidates.size(), 5u);
    EXPECT_EQ(run.candidates[0].name.english, "B backup");
    EXPECT_EQ(run.evidence(0),
              (Strings{"Device: B (unknown device), iOS ?", "Unencrypted backup", "Snapshot state: unknown"}));
    EXPECT_EQ(run.candidates[1].name.english, "Link backup");
    EXPECT_EQ(run.candidates[2].name.english, "D backup");  // a linked list is not read
    EXPECT_EQ(run.candidates[3].name.english, "E backup");
    EXPECT_EQ(run.candidates[4].name.english, "F backup");
}

TEST(DeviceBackupProviderTest, TheProfileProtectingBackupsLeavesThemListedButUnremovable) {
    BackupRun run;
    run.write("A", "Info.plist", plist("<key>Device Name</key><string>Pad</string>"));
    // This context keeps the default profile, unlike scan() without an argument. The list is still
    // read for the name, but no way to delete the backup is offered.
    run.scan(testing::makeContext(run.tree.path("home").string()));
    ASSERT_EQ(run.candidates.size(), 1u);
    EXPECT_EQ(run.candidates[0].name.english, "Pad backup");
    EXPECT_TRUE(run.candidates[0].isProtected());
    EXPECT_TRUE(run.candidates[0].availableMethods.empty());
}

TEST(DeviceBackupProviderTest, AnUnlistableRootSaysSo) {
    BackupRun run;
    // Something exists at the root's path but cannot be listed, so the answer must be "not
    // scanned" with the system's reason, and not "not present".
    run.tree.file(backupRoot, "not a folder");
    run.scan();
    ASSERT_EQ(run.coverage.size(), 1u);
    EXPECT_TRUE(run.candidates.empty());
    const auto* notScanned = std::get_if<LocationStatus::NotScanned>(&run.coverage[0].status.value);
    // Ends the test on any other status, as the pointer is dereferenced next.
    ASSERT_NE(notScanned, nullptr);
    EXPECT_EQ(notScanned->reason, backup::coverageUnreadable(FileSystemError::notADirectory(run.root()).message()));
}

TEST(DeviceBackupProviderTest, WithoutAccessTheRootAsksForFullDiskAccess) {
    // Root is not held back by permission bits, so the test needs a second user and is skipped
    // where it cannot switch to one.
    if (!testing::UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "needs root to drop to another user";
    BackupRun run;
    run.tree.file(backupRoot + "/A/Info.plist", plist(""));
    // Leaves access to the owner alone, so the child's user cannot list the root.
    run.tree.chmod(backupRoot, 0700);
    // What the scan found is flattened into one string, with "|" between the parts, because the
    // value returned here is what gets compared outside the child.
    const auto outcome = testing::UnprivilegedChild().run([&] {
        run.scan();
        std::string result;
        for (const auto& coverage : run.coverage) result += coverage.status.summary().english + "|";
        for (const auto& candidate : run.candidates) {
            result += candidate.id.rawValue + "|" + candidate.summary.english + "|" +
                      std::to_string(candidate.availableMethods.size()) + "|" +
                      std::to_string(candidate.isSelectable()) + "|" + candidate.restrictions().at(0).message().english;
        }
        return result;
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    // The row stands for the root itself, since the backups in it cannot be seen. The two zeros
    // mean no deletion methods and not selectable.
    const std::string expectedRow =
        "path:" + run.root() + "|" + backup::noAccessSummary().english + "|0|0|" +
        Restriction{Restriction::AccessRequired{Permission::fullDiskAccess}}.message().english;
    // The coverage text comes first because the child appends coverage before rows; both ask for
    // the same permission.
    EXPECT_EQ(outcome.value,
              LocationStatus{LocationStatus::AccessRequired{Permission::fullDiskAccess}}.summary().english + "|" +
                  expectedRow);
}

TEST(DeviceBackupProviderTest, CancellingStopsBeforeTheNextBackupAndTheCount) {
    BackupRun run;
    run.write("A", "Info.plist", plist(""));
    ScanContext context = testing::makeContext(run.tree.path("home").string());
    // Cancelled before the scan begins: the backup on disk gives no row, and the root gets no
    // coverage entry that could pass for a finished count.
    context.control->cancel();
    testing::thrown<CancellationError>([&] { run.scan(context); });
    EXPECT_TRUE(run.candidates.empty());
    EXPECT_TRUE(run.coverage.empty());
}

}  // namespace
}  // namespace qm
