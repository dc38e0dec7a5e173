/*
 * Checks how mount table text turns into a list of volumes, which of those volumes count as
 * backups or fall outside the default scope, and how paths map to volumes and free space. The
 * parsing and listing tests run on one fixed table with canned capacity and device answers, so
 * they give the same result on every machine. The other tests use literal paths or a temporary
 * folder tree on the real file system. Several tests pick mounts by index, so the order of the
 * table's lines matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/FreeSpaceMeter.h"
#include "core/fs/MountInfo.h"
#include "core/fs/ProtectionPaths.h"
#include "core/fs/VolumeLayout.h"
#include "core/model/Json.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

// The number of fields before the lone "-" varies from line to line: two on the first, one on the
// second, three on the fourth. The last line has no such structure and must yield no mount, so
// nine lines give eight mounts.
const char* const mountInfoFixture =
    "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
    "24 22 0:5 / /dev rw,nosuid shared:2 - devtmpfs udev rw,size=4k\n"
    "25 22 8:17 / /Volumes/Back\\040Up rw shared:7 master:3 - exfat /dev/sdb1 rw\n"
    "26 22 8:1 / /media/cd ro,nosuid - iso9660 /dev/sr0 ro\n"
    "27 22 0:40 / /mnt/share rw - nfs4 server:/export rw,vers=4.2\n"
    "28 22 254:0 /srv/data /bind rw - ext4 /dev/vda rw\n"
    "29 22 0:41 / /tmp rw - tmpfs tmpfs rw\n"
    "broken line\n";

VolumeLayout::Sources fixedSources() {
    VolumeLayout::Sources sources;
    sources.capacity = [](const std::string& mountPoint) -> std::optional<std::pair<std::uint64_t, std::uint64_t>> {
        if (mountPoint == "/media/cd") {
            return std::nullopt;  // unreadable: left out
        }
        // The pair is total first, then available; the listing test expects 1000 and 400 in that
        // order.
        return std::pair{std::uint64_t{1000}, std::uint64_t{400}};
    };
    sources.device = [](const std::string& number) {
        // The network share, 0:40, is also reported as internal here, yet the listing must show it
        // as not internal.
        return number == "8:17" ? VolumeLayout::DeviceTraits{.isRemovable = true, .isInternal = false}
                                : VolumeLayout::DeviceTraits{.isRemovable = false, .isInternal = true};
    };
    return sources;
}

TEST(MountInfo, ParsesLinesWithOptionalFieldsAndEscapes) {
    const auto mounts = MountInfo::parse(mountInfoFixture);
    ASSERT_EQ(mounts.size(), 8u);
    // The table holds the octal escape \040, which must come out as a space.
    EXPECT_EQ(mounts[3], (MountInfo{"8:17", "/", "/Volumes/Back Up", "rw", "exfat", "/dev/sdb1"}));
    EXPECT_EQ(mounts[5].source, "server:/export");
    EXPECT_TRUE(mounts[4].isReadOnly());
    EXPECT_FALSE(mounts[0].isReadOnly());
}

TEST(VolumeLayout, ListsTheVisibleVolumesInMountOrder) {
    const auto volumes = VolumeLayout::volumes(MountInfo::parse(mountInfoFixture), fixedSources());
    // Of eight mounts, proc, devtmpfs and tmpfs are left out though their capacity can be read,
    // /media/cd because its capacity cannot, and /bind, which repeats device 254:0 of "/", is left
    // out too.
    ASSERT_EQ(volumes.size(), 3u);

    EXPECT_EQ(volumes[0].mountPoint, "/");
    EXPECT_EQ(volumes[0].name, "/");
    EXPECT_EQ(volumes[0].fileSystemType, "ext4");
    EXPECT_TRUE(volumes[0].isRootVolume);
    EXPECT_TRUE(volumes[0].isInternal);
    EXPECT_EQ(volumes[0].totalCapacity, ByteCount{1000});
    EXPECT_EQ(volumes[0].availableCapacity, ByteCount{400});
    EXPECT_EQ(volumes[0].availableForImportantUsage, std::nullopt);

    EXPECT_EQ(volumes[1].name, "Back Up");
    EXPECT_TRUE(volumes[1].isRemovable);
    EXPECT_FALSE(volumes[1].isInternal);
    EXPECT_FALSE(volumes[1].isRootVolume);

    EXPECT_EQ(volumes[2].mountPoint, "/mnt/share");
    EXPECT_TRUE(volumes[2].isNetwork);
    EXPECT_FALSE(volumes[2].isInternal);
}

TEST(VolumeLayout, DefaultScopeLeavesOutAllButLocalInternalVolumes) {
    // Being removable does not put the root volume out of scope.
    VolumeInfo root{.mountPoint = "/", .isRootVolume = true, .isRemovable = true};
    EXPECT_FALSE(VolumeLayout::isOutsideDefaultScope(root));
    testing::FixtureTree tree;
    VolumeInfo internal{.mountPoint = tree.folder("disk"), .isInternal = true};
    EXPECT_FALSE(VolumeLayout::isOutsideDefaultScope(internal));
    // Each of these differs from the accepted volume above in one respect; the last differs only
    // in its mount point.
    for (auto volume : {VolumeInfo{.mountPoint = tree.path("disk"), .isInternal = true, .isNetwork = true},
                        VolumeInfo{.mountPoint = tree.path("disk"), .isInternal = true, .isRemovable = true},
                        VolumeInfo{.mountPoint = tree.path("disk"), .isInternal = false},
                        VolumeInfo{.mountPoint = "/Volumes/x", .isInternal = true}}) {
        EXPECT_TRUE(VolumeLayout::isOutsideDefaultScope(volume)) << volume.mountPoint;
    }
}

TEST(VolumeLayout, BackupVolumesByEitherMarker) {
    testing::FixtureTree tree;
    const VolumeInfo plain{.mountPoint = tree.folder("plain")};
    // The marker folder lies directly inside the mount point, hence the parent path.
    const VolumeInfo old{.mountPoint = tree.folder("old/Backups.backupdb").parent_path()};
    // An empty file is enough, as its presence is the marker.
    tree.file("new/.com.apple.TimeMachine.supported", 0);
    const VolumeInfo current{.mountPoint = tree.path("new")};
    EXPECT_FALSE(VolumeLayout::isBackupVolume(plain));
    EXPECT_TRUE(VolumeLayout::isBackupVolume(old));
    EXPECT_TRUE(VolumeLayout::isBackupVolume(current));
}

TEST(VolumeLayout, FoldsTheDataVolumePrefix) {
    EXPECT_EQ(foldingDataVolume("/System/Volumes/Data"), "/");
    EXPECT_EQ(foldingDataVolume("/System/Volumes/Data/Users/a"), "/Users/a");
    // The prefix folds only at the end of a whole path component.
    EXPECT_EQ(foldingDataVolume("/System/Volumes/DataX"), "/System/Volumes/DataX");
    // Only the prefix goes; the doubled slash after it is kept.
    EXPECT_EQ(foldingDataVolume("/System/Volumes/Data//x"), "//x");
    EXPECT_EQ(foldingDataVolume("/Users/a"), "/Users/a");
    // The short form does not exist here, so the long path stays.
    EXPECT_EQ(VolumeLayout::canonicalize("/System/Volumes/Data/no/such/item"), "/System/Volumes/Data/no/such/item");
    EXPECT_EQ(VolumeLayout::canonicalize("/Users/a"), "/Users/a");
}

TEST(VolumeLayout, MountPointAndDeviceOfAPath) {
    testing::FixtureTree tree;
    const auto file = tree.file("f", 1);
    const auto mount = VolumeLayout::mountPoint(file);
    ASSERT_TRUE(mount.has_value());
    // A mount point of "/" already ends in a slash; adding another would give "//", which the path
    // does not start with.
    EXPECT_TRUE(file.string().starts_with(*mount == "/" ? "/" : *mount + "/"));
    EXPECT_EQ(VolumeLayout::mountPoint(tree.path("missing").string()), std::nullopt);
    EXPECT_EQ(VolumeLayout::device(file), lstatIdentity(file).device);
    EXPECT_EQ(VolumeLayout::device(tree.path("missing")), std::nullopt);
}

TEST(FreeSpaceMeter, SamplesTheVolumeOfAPath) {
    testing::FixtureTree tree;
    const auto sample = FreeSpaceMeter().sample(tree.path());
    // The sample carries the path it was asked about, not the mount point above it.
    EXPECT_EQ(sample.volumePath, tree.path().string());
    ASSERT_TRUE(sample.total.has_value());
    EXPECT_GE(sample.total->bytes, sample.available.bytes);
    EXPECT_EQ(sample.availableForImportantUsage, std::nullopt);
    const auto json = json::Encoder::plain().text(sample);
    // An empty value leaves its key out of the JSON altogether instead of writing null.
    EXPECT_EQ(json.find("availableForImportantUsage"), std::string::npos);
    // A missing path throws here, whereas the VolumeLayout lookups return an empty value.
    EXPECT_THROW(FreeSpaceMeter().sample(tree.path("missing")), FileSystemError);
}

}  // namespace
}  // namespace qm
