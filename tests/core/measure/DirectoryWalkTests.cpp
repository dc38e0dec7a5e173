#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/concurrency/ScanControl.h"
#include "core/fs/DatalessTestMark.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/FolderPlace.h"
#include "core/measure/WalkSupervisor.h"
#include "core/model/ContentDigest.h"
#include "core/model/Json.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/protection/ProtectionEngine.h"
#include "support/FailingDirectoryReads.h"
#include "support/FixtureTree.h"
#include "support/PrivateMount.h"
#include "support/SteppingClock.h"
#include "support/UnprivilegedChild.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using testing::failDirectoryReads;
using testing::FixtureTree;
using testing::PrivateMount;
using testing::SteppingClock;
using testing::UnprivilegedChild;

MeasurementResult measured(const std::string& path, const MeasureOptions& options = MeasureOptions::standard(),
                           std::vector<std::string> excluding = {}, const ScanControl* control = nullptr) {
    return DirectoryMeasurer().measure(path, options, control, nullptr, std::move(excluding), true);
}

// The walk measure() supervises, under a watchdog reading `watchdog`'s clock.
MeasurementResult measuredWatched(const std::string& path, const MeasureOptions& options, const ScanControl& control,
                                  const WalkWatchdog& watchdog) {
    auto job = std::make_shared<WalkJob>(control.signal());
    const Timestamp startedAt = std::chrono::system_clock::now();
    auto body = [job, path, options, startedAt] {
        return DirectoryMeasurer().walk(path, options, *job, nullptr, {}, true, startedAt);
    };
    return WalkSupervisor::run(job, options, startedAt, body, {}, watchdog);
}

MeasureOptions withLimits(std::optional<std::int64_t> maxDepth, std::optional<std::int64_t> maxEntries) {
    MeasureOptions options = MeasureOptions::standard();
    options.maxDepth = maxDepth;
    options.maxEntries = maxEntries;
    return options;
}

std::set<std::string> manifestKeys(const MeasurementResult& result) {
    std::set<std::string> keys;
    for (const auto& [key, identity] : *result.manifest) keys.insert(key);
    return keys;
}

FileIdentity identityOf(const std::filesystem::path& path) { return lstatIdentity(path); }

// The root's names come back only when asked for, and only from a root folder the walk listed.
TEST(DirectoryWalk, KeepsTheRootsNamesOnlyWhenAskedAndListed) {
    FixtureTree tree;
    tree.file("root/a", 1);
    tree.file("root/sub/b", 1);
    const auto file = tree.file("note.txt", 1);
    MeasureOptions keeping = MeasureOptions::standard();
    keeping.keepRootNames = true;
    EXPECT_FALSE(measured(tree.path("root"), MeasureOptions::standard()).rootNames.has_value());
    EXPECT_FALSE(measured(file, keeping).rootNames.has_value());
    const auto names = measured(tree.path("root"), keeping).rootNames;
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(std::set<std::string>(names->begin(), names->end()), (std::set<std::string>{"a", "sub"}));
}

TEST(DirectoryWalk, ARegularFileRootIsOneEntry) {
    FixtureTree tree;
    const auto file = tree.file("note.txt", 1234);
    const auto result = measured(file);
    EXPECT_EQ(result.size.fileCount, 1);
    EXPECT_EQ(result.size.directoryCount, 0);
    EXPECT_EQ(result.size.logical, ByteCount{1234});
    EXPECT_EQ(result.size.allocated, ByteCount{identityOf(file).allocated});
    EXPECT_EQ(result.size.basis, SizeBasis::measured);
    EXPECT_EQ(result.inspection.entryCount, 1);
    EXPECT_FALSE(result.inspection.digest.empty());
    EXPECT_EQ(manifestKeys(result), std::set<std::string>{""});
    EXPECT_EQ(result.manifest->at(""), identityOf(file));
}

TEST(DirectoryWalk, ASymbolicLinkRootIsTheLinkItself) {
    FixtureTree tree;
    tree.file("target/big", 100'000);
    const auto link = tree.symlink("link", "target");
    // A trailing "/" would make the system follow the link; the walk takes the link all the same.
    for (const std::string& root : {link.string(), link.string() + "/"}) {
        SCOPED_TRACE(root);
        const auto result = measured(root);
        EXPECT_EQ(result.size.fileCount, 1);
        EXPECT_EQ(result.size.directoryCount, 0);
        EXPECT_EQ(result.size.logical, ByteCount{std::string("target").size()});
        EXPECT_EQ(result.inspection.entryCount, 1);
        EXPECT_EQ(result.manifest->at("").fileType, FileType::symlink);
    }
}

TEST(DirectoryWalk, AnEmptyFolderIsItsOwnAllocation) {
    FixtureTree tree;
    const auto empty = tree.folder("empty");
    const auto result = measured(empty);
    EXPECT_EQ(result.size.directoryCount, 1);
    EXPECT_EQ(result.size.fileCount, 0);
    EXPECT_EQ(result.size.logical, ByteCount{0});
    EXPECT_EQ(result.size.allocated, ByteCount{identityOf(empty).allocated});
    EXPECT_EQ(result.inspection.entryCount, 1);
    EXPECT_EQ(result.size.basis, SizeBasis::measured);
    EXPECT_FALSE(result.wasTruncated);
}

TEST(DirectoryWalk, CountsDigestsAndRecordsEveryEntry) {
    FixtureTree tree;
    const std::string root = tree.folder("root");
    tree.file("root/a.txt", 10);
    tree.file("root/sub/b.bin", 5000);
    tree.folder("root/sub/empty");
    tree.symlink("root/sub/link", "../a.txt");
    tree.fifo("root/pipe");

    const auto result = measured(root);
    EXPECT_EQ(result.size.fileCount, 4);  // two files, the link and the pipe
    EXPECT_EQ(result.size.directoryCount, 3);
    EXPECT_EQ(result.size.logical, ByteCount{10 + 5000 + std::string("../a.txt").size()});
    std::uint64_t allocated = 0;
    for (const auto& [relative, identity] : *result.manifest) {
        EXPECT_EQ(identity, identityOf(relative.empty() ? root : root + "/" + relative)) << relative;
        allocated += identity.allocated;
    }
    EXPECT_EQ(result.size.allocated, ByteCount{allocated});
    EXPECT_EQ(manifestKeys(result),
              (std::set<std::string>{"", "a.txt", "pipe", "sub", "sub/b.bin", "sub/empty", "sub/link"}));
    EXPECT_EQ(result.inspection.entryCount, 7);
    EXPECT_TRUE(result.inspection.gaps.empty());
    EXPECT_EQ(result.size.basis, SizeBasis::measured);
    EXPECT_FALSE(result.size.linkedFiles().has_value());

    // The digest folds every entry with its path relative to the root, whichever thread read it;
    // the same tree gives the same digest, a change of any entry gives another.
    ContentDigest expected;
    for (const auto& [relative, identity] : *result.manifest) expected.add(relative, identity);
    EXPECT_EQ(result.inspection.digest, expected.text());
    EXPECT_EQ(measured(root).inspection.digest, result.inspection.digest);
    tree.file("root/sub/b.bin", 5001);
    EXPECT_NE(measured(root).inspection.digest, result.inspection.digest);
}

TEST(DirectoryWalk, TheManifestReadsInPathOrderAndFindsEveryEntry) {
    FixtureTree tree;
    const std::string root = tree.folder("root");
    // "-" and "." sort before "/", so "a-c" and "a.txt" come between "a" and what "a" holds.
    for (const char* name : {"a/b/c", "a/b-", "a-c", "a.txt", "a0/x", "ab", "b/\xc3\xa9"}) {
        tree.file(std::string("root/") + name, 1);
    }
    const auto result = measured(root);
    std::vector<std::string> keys;
    for (const auto& [key, identity] : *result.manifest) {
        keys.push_back(key);
        EXPECT_EQ(result.manifest->find(key)->second, identity) << key;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"", "a", "a-c", "a.txt", "a/b", "a/b-", "a/b/c", "a0", "a0/x", "ab", "b",
                                              "b/\xc3\xa9"}));
}

TEST(DirectoryWalk, WithoutAManifestRequestHasNone) {
    FixtureTree tree;
    tree.file("root/a", 1);
    const auto result =
        DirectoryMeasurer().measure(tree.path("root"), MeasureOptions::standard(), nullptr, nullptr, {}, false);
    EXPECT_FALSE(result.manifest.has_value());
    EXPECT_EQ(result.inspection.entryCount, 2);
}

TEST(DirectoryWalk, CountsAHardLinkedFileOnceAndRecordsItsBytes) {
    FixtureTree tree;
    const std::string root = tree.folder("root");
    const auto first = tree.file("root/one/data", 8192);
    tree.hardLink("root/two/data-again", "root/one/data");
    tree.file("root/plain", 100);

    const auto result = measured(root);
    const FileIdentity linked = identityOf(first);
    EXPECT_EQ(result.size.fileCount, 2);
    EXPECT_EQ(result.size.hardLinkDuplicatesSkipped(), 1);
    EXPECT_EQ(result.size.logical, ByteCount{8192 + 100});
    std::uint64_t allocated = identityOf(root).allocated + identityOf(tree.path("root/one")).allocated +
                              identityOf(tree.path("root/two")).allocated + linked.allocated +
                              identityOf(tree.path("root/plain")).allocated;
    EXPECT_EQ(result.size.allocated, ByteCount{allocated});
    ASSERT_TRUE(result.size.linkedFiles().has_value());
    EXPECT_EQ(result.size.linkedFiles()->device, identityOf(root).device);
    EXPECT_EQ(result.size.linkedFiles()->bytes,
              (std::map<std::uint64_t, std::uint64_t>{{linked.inode, linked.allocated}}));
    // Both names are entries of the digest and the manifest.
    EXPECT_EQ(result.inspection.entryCount, 6);
    EXPECT_TRUE(result.manifest->contains("one/data"));
    EXPECT_TRUE(result.manifest->contains("two/data-again"));
    // Both links lie inside: no file of the item is linked from outside.
    EXPECT_FALSE(result.size.linkedFiles()->outside.has_value());
}

// A pnpm project's node_modules: its files are links of files in the store beside it, and
// esbuild's binary is linked twice inside as well. The walk tells which files keep a link outside.
TEST(DirectoryWalk, RecordsTheFilesWithLinksOutsideTheItem) {
    FixtureTree tree;
    const auto stored = tree.file("store/files/3c/exec", 9000);
    const auto own = tree.file("store/files/9f/own", 500);
    tree.hardLink("node_modules/@esbuild/linux-x64/bin/esbuild", "store/files/3c/exec");
    tree.hardLink("node_modules/esbuild/bin/esbuild", "store/files/3c/exec");
    tree.file("node_modules/shared/a", 100);
    tree.hardLink("node_modules/shared/b", "node_modules/shared/a");
    const auto both = identityOf(tree.path("node_modules/shared/a"));
    const auto exec = identityOf(stored);

    const auto result = measured(tree.path("node_modules").string());
    ASSERT_TRUE(result.size.linkedFiles().has_value());
    EXPECT_EQ(result.size.linkedFiles()->bytes,
              (std::map<std::uint64_t, std::uint64_t>{{exec.inode, exec.allocated}, {both.inode, both.allocated}}));
    using Links = SizeMeasurement::LinkedFiles::Links;
    EXPECT_EQ(result.size.linkedFiles()->outside, (std::map<std::uint64_t, Links>{{exec.inode, Links{2, 3}}}));
    // The store holds one link of the binary and its own file, which no other item links.
    const auto store = measured(tree.path("store").string());
    ASSERT_TRUE(store.size.linkedFiles().has_value());
    EXPECT_EQ(store.size.linkedFiles()->outside, (std::map<std::uint64_t, Links>{{exec.inode, Links{1, 3}}}));
    EXPECT_FALSE(store.size.linkedFiles()->bytes.contains(identityOf(own).inode));
}

TEST(DirectoryWalk, CloudOnlyItemsAreCountedNotEntered) {
    FixtureTree tree;
    const std::string root = tree.folder("root");
    const auto file = tree.file("root/cloud.mov", 4096);
    const auto folder = tree.folder("root/cloud-folder");
    tree.file("root/cloud-folder/inside", 10);
    const DatalessTestMark fileMark(file);
    const DatalessTestMark folderMark(folder);

    const auto result = measured(root);
    EXPECT_EQ(result.size.fileCount, 1);
    EXPECT_EQ(result.size.datalessCount(), 1);
    EXPECT_EQ(result.size.datalessLogical(), ByteCount{4096});
    EXPECT_EQ(result.size.logical, ByteCount{4096});
    EXPECT_EQ(result.size.allocated, ByteCount{identityOf(root).allocated + identityOf(folder).allocated});
    EXPECT_EQ(result.size.directoryCount, 2);
    EXPECT_FALSE(result.manifest->contains("cloud-folder/inside"));
    EXPECT_EQ(result.inspection.gaps, std::vector<InspectionGap>{{InspectionGap::CloudItems{2}}});
    EXPECT_EQ(result.size.basis, SizeBasis::measured);
    EXPECT_TRUE(result.inspection.digest.empty());
}

TEST(DirectoryWalk, ExcludedFoldersAreSkippedAndAtMostFiveReported) {
    FixtureTree tree;
    const std::string root = tree.folder("root");
    std::vector<std::string> excluded;
    for (int index = 1; index <= 7; ++index) {
        const std::string name = "skip" + std::to_string(index);
        tree.file("root/" + name + "/inside", 10);
        excluded.push_back(root + "/" + name);
    }
    tree.file("root/kept", 3);

    const auto result = measured(root, MeasureOptions::standard(), excluded);
    EXPECT_EQ(manifestKeys(result), (std::set<std::string>{"", "kept"}));
    EXPECT_EQ(result.size.fileCount, 1);
    EXPECT_EQ(result.inspection.gaps.size(), 5u);
    std::set<std::string> reported;
    for (const auto& gap : result.inspection.gaps) {
        reported.insert(std::get<InspectionGap::ExcludedLocation>(gap.value).path);
    }
    EXPECT_EQ(reported.size(), 5u);
    for (const auto& path : reported) EXPECT_NE(std::find(excluded.begin(), excluded.end(), path), excluded.end());
    EXPECT_EQ(result.size.basis, SizeBasis::partial);
    EXPECT_TRUE(result.inspection.digest.empty());
}

// The excluded-location gaps for the named children of a folder, in the order the file system
// lists that folder (the order the walk meets them; tmpfs and ext4 list differently).
std::vector<InspectionGap> excludedGaps(const std::string& folder, const std::set<std::string>& names) {
    std::vector<InspectionGap> gaps;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (names.contains(name)) gaps.push_back({InspectionGap::ExcludedLocation{folder + "/" + name}});
    }
    return gaps;
}

TEST(DirectoryWalk, ExcludedPathsAndTheRootAreComparedInNormalForm) {
    FixtureTree tree;
    const std::string root = tree.folder("home");
    tree.file("home/Music/song", 10);
    tree.file("home/Other/file", 10);
    tree.file("home/Third/file", 10);
    tree.file("home/kept", 10);
    const std::vector<std::string> excluding{"/System/Volumes/Data" + root + "/Music", root + "//Other/",
                                             "relative/path", root + "/x/../Third"};
    // However the root is written, the excluded folders stay out.
    for (const std::string& written : {root, root + "/", root + "/./"}) {
        SCOPED_TRACE(written);
        const auto result = measured(written, MeasureOptions::standard(), excluding);
        EXPECT_EQ(manifestKeys(result), (std::set<std::string>{"", "Third", "Third/file", "kept"}));
        EXPECT_EQ(result.inspection.gaps, excludedGaps(root, {"Music", "Other"})) << "excluded in walk order";
    }
}

// Only an excluded path inside the root or holding it can keep an entry out: one beside it, even
// one whose text begins with the root's, changes nothing, while one holding it keeps out everything
// below the root.
TEST(DirectoryWalk, AnExcludedPathMattersOnlyInsideTheRootOrAboveIt) {
    FixtureTree tree;
    const std::string root = tree.folder("home/Projects");
    tree.file("home/Projects/app/index.js", 10);
    tree.file("home/Projects/kept", 10);
    tree.file("home/Projects-old/file", 10);
    tree.file("home/Other/file", 10);
    const auto walked = [&](const std::vector<std::string>& excluding) {
        const auto result = measured(root, MeasureOptions::standard(), excluding);
        return std::make_tuple(manifestKeys(result), result.inspection.gaps, result.inspection.digest);
    };
    const auto whole = walked({});
    const std::string home = tree.path("home").string();
    const struct {
        const char* name;
        std::vector<std::string> excluding;
        std::set<std::string> entries;
        std::vector<InspectionGap> gaps;
    } cases[] = {
        {"beside it", {home + "/Other", home + "/Projects-old"}, std::get<0>(whole), {}},
        {"a file beside it", {home + "/Projects-old/file"}, std::get<0>(whole), {}},
        {"inside it", {root + "/app", home + "/Other"}, {"", "kept"}, excludedGaps(root, {"app"})},
        {"holding it", {home}, {""}, excludedGaps(root, {"app", "kept"})},
        {"the root itself", {root}, {""}, excludedGaps(root, {"app", "kept"})},
    };
    for (const auto& row : cases) {
        const auto [entries, gaps, digest] = walked(row.excluding);
        EXPECT_EQ(entries, row.entries) << row.name;
        EXPECT_EQ(gaps, row.gaps) << row.name;
        if (row.gaps.empty()) {
            EXPECT_EQ(digest, std::get<2>(whole)) << row.name;
        }
    }
}

TEST(DirectoryWalk, EntryBudgetStopsAfterThatManyEntries) {
    FixtureTree tree;
    const std::string over = tree.folder("over");
    for (int index = 0; index < 25; ++index) tree.file("over/f" + std::to_string(index), 1);
    const std::string exact = tree.folder("exact");
    for (int index = 0; index < 10; ++index) tree.file("exact/f" + std::to_string(index), 1);

    const auto truncated = measured(over, withLimits(std::nullopt, 10));
    EXPECT_EQ(truncated.inspection.entryCount, 11);
    EXPECT_EQ(truncated.size.fileCount, 10);
    EXPECT_TRUE(truncated.wasTruncated);
    EXPECT_EQ(truncated.inspection.gaps, std::vector<InspectionGap>{{InspectionGap::EntryBudget{10}}});
    EXPECT_EQ(truncated.size.basis, SizeBasis::partial);
    EXPECT_TRUE(truncated.inspection.digest.empty());

    const auto complete = measured(exact, withLimits(std::nullopt, 10));
    EXPECT_EQ(complete.inspection.entryCount, 11);
    EXPECT_FALSE(complete.wasTruncated);
    EXPECT_TRUE(complete.inspection.gaps.empty());
    EXPECT_FALSE(complete.inspection.digest.empty());
}

TEST(DirectoryWalk, DepthLimitCountsDeeperFoldersWithoutEnteringThem) {
    FixtureTree tree;
    const std::string root = tree.folder("root");
    tree.file("root/a/b/c/deep", 1);
    tree.file("root/a/b2/deep", 1);
    tree.file("root/top", 1);

    const auto one = measured(root, withLimits(1, std::nullopt));
    EXPECT_EQ(manifestKeys(one), (std::set<std::string>{"", "a", "a/b", "a/b2", "top"}));
    EXPECT_EQ(one.inspection.gaps, std::vector<InspectionGap>{{InspectionGap::DepthLimit{1}}});
    EXPECT_EQ(one.size.basis, SizeBasis::partial);
    EXPECT_TRUE(one.inspection.digest.empty());
    EXPECT_FALSE(one.wasTruncated);

    const auto zero = measured(root, withLimits(0, std::nullopt));
    EXPECT_EQ(manifestKeys(zero), (std::set<std::string>{"", "a", "top"}));
    EXPECT_EQ(zero.inspection.gaps, std::vector<InspectionGap>{{InspectionGap::DepthLimit{0}}});
}

TEST(DirectoryWalk, AnotherVolumeIsNeitherCountedNorEntered) {
    FixtureTree tree;
    const std::string root = tree.folder("root");
    tree.file("root/here", 10);
    const std::string mountPoint = tree.folder("root/volume");
    const auto volume = PrivateMount::smallVolume(mountPoint);
    if (!volume.mounted()) GTEST_SKIP() << "no permission to mount a file system here";
    tree.file("root/volume/there", 10);

    const auto result = measured(root);
    EXPECT_EQ(manifestKeys(result), (std::set<std::string>{"", "here"}));
    EXPECT_EQ(result.size.crossDeviceSkipped(), 1);
    EXPECT_EQ(result.size.directoryCount, 1);
    EXPECT_EQ(result.inspection.gaps, std::vector<InspectionGap>{{InspectionGap::OtherVolume{1}}});
    EXPECT_EQ(result.size.basis, SizeBasis::measured);
}

// A folder bound inside from elsewhere on the same volume shares the root's device; only the
// mount tells it apart.
TEST(DirectoryWalk, AFolderBoundInsideIsAnotherVolume) {
    FixtureTree tree;
    tree.file("elsewhere/big", 100'000);
    const std::string root = tree.folder("root");
    tree.file("root/here", 10);
    const auto bound = PrivateMount::binding(tree.path("elsewhere"), tree.folder("root/bound"));
    if (!bound.mounted()) GTEST_SKIP() << "no permission to bind a folder here";

    const auto result = measured(root);
    EXPECT_EQ(manifestKeys(result), (std::set<std::string>{"", "here"}));
    EXPECT_EQ(result.size.crossDeviceSkipped(), 1);
    EXPECT_EQ(result.size.logical, ByteCount{10});
}

// An overlay reports its files on the devices of their layers, its folders on its own.
TEST(DirectoryWalk, AnOverlayWithLayersOnOtherVolumesIsCountedWhole) {
    FixtureTree tree;
    const std::string lower = tree.folder("lower");
    const auto lowerVolume = PrivateMount::smallVolume(lower);
    if (!lowerVolume.mounted()) GTEST_SKIP() << "no permission to mount a file system here";
    tree.file("lower/a", 10);
    tree.file("lower/sub/b", 20);
    const auto overlay = PrivateMount::overlay(lower, tree.folder("upper"), tree.folder("work"), tree.folder("merged"));
    if (!overlay.mounted()) GTEST_SKIP() << "no overlay file system here";
    tree.file("merged/c", 30);

    const auto result = measured(tree.path("merged"));
    EXPECT_EQ(manifestKeys(result), (std::set<std::string>{"", "a", "c", "sub", "sub/b"}));
    EXPECT_EQ(result.size.fileCount, 3);
    EXPECT_EQ(result.size.logical, ByteCount{60});
    EXPECT_EQ(result.size.crossDeviceSkipped(), 0);
}

// The counts of a result, as a child process reports them.
std::string summary(const MeasurementResult& result) {
    std::ostringstream text;
    text << "denied=" << result.size.deniedCount() << " listed=" << result.deniedPaths.size()
         << " files=" << result.size.fileCount << " folders=" << result.size.directoryCount
         << " basis=" << json::Encoder::plain().text(result.size.basis)
         << " digest=" << !result.inspection.digest.empty()
         << " gaps=" << json::Encoder::plain().text(result.inspection.gaps);
    if (!result.deniedPaths.empty()) text << " first=" << result.deniedPaths.front();
    return text.str();
}

std::string summaryAsNobody(const std::string& path) {
    const auto outcome = UnprivilegedChild().run([&] {
        WalkJob job;
        return summary(DirectoryMeasurer().walk(path, MeasureOptions::standard(), job, nullptr, {}, false, {}));
    });
    EXPECT_TRUE(outcome.succeeded) << outcome.failure;
    return outcome.value;
}

TEST(DirectoryWalk, DeniedFoldersAreCountedAndTheFirstFiftyListed) {
    FixtureTree tree;
    const std::string root = tree.folder("root");
    for (int index = 0; index < 51; ++index) {
        const std::string name = "root/closed" + std::to_string(100 + index);
        tree.file(name + "/secret", 1);
        tree.chmod(name, 0700);
    }
    tree.file("root/open", 1);
    const std::string text = summaryAsNobody(root);
    EXPECT_NE(text.find("denied=51 listed=50 files=1 folders=52 basis=\"partial\" digest=0"), std::string::npos)
        << text;
    EXPECT_NE(text.find("{\"accessDenied\":{\"count\":51}}"), std::string::npos) << text;
}

TEST(DirectoryWalk, ADeniedRootFolderIsCountedAndListed) {
    FixtureTree tree;
    const std::string root = tree.folder("closed");
    tree.file("closed/secret", 1);
    tree.chmod("closed", 0700);
    EXPECT_EQ(summaryAsNobody(root),
              "denied=1 listed=1 files=0 folders=1 basis=\"partial\" digest=0 "
              "gaps=[{\"accessDenied\":{\"count\":1}}] first=" +
                  root);
}

TEST(DirectoryWalk, ARootThatCannotBeExaminedForLackOfPermissionIsUnavailable) {
    FixtureTree tree;
    tree.file("closed/inner/file", 1);
    tree.chmod("closed", 0700);
    const std::string inner = tree.path("closed/inner");
    EXPECT_EQ(summaryAsNobody(inner),
              "denied=0 listed=1 files=0 folders=0 basis=\"unavailable\" digest=0 "
              "gaps=[{\"accessDenied\":{\"count\":1}}] first=" +
                  inner);
}

TEST(DirectoryWalk, AFolderReadCutShortIsAGapWithoutDigest) {
    FixtureTree tree;
    const std::string root = tree.folder("root");
    tree.file("root/sub/file", 1);
    const auto outcome = UnprivilegedChild().run([&] {
        if (!failDirectoryReads(EIO)) return std::string("no filter");
        WalkJob job;
        const auto result = DirectoryMeasurer().walk(root, MeasureOptions::standard(), job, nullptr, {}, false, {});
        const std::vector<InspectionGap> expected{
            {InspectionGap::Unreadable{L::core::fs::unreadableFolderListedIncompletely("Input/output error")}}};
        return summary(result) + (result.inspection.gaps == expected ? " listedIncompletely" : "");
    });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    if (outcome.value == "no filter") GTEST_SKIP() << "folder reads cannot be made to fail here";
    EXPECT_TRUE(outcome.value.starts_with("denied=0 listed=0 files=0 folders=1 basis=\"partial\" digest=0"))
        << outcome.value;
    EXPECT_TRUE(outcome.value.ends_with(" listedIncompletely")) << outcome.value;
}

TEST(DirectoryWalk, AMissingRootFails) {
    FixtureTree tree;
    const std::string missing = tree.path("missing");
    try {
        measured(missing);
        FAIL() << "expected notFound";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error, FileSystemError::notFound(missing));
    }
    EXPECT_THROW(measured("relative/root"), FileSystemError);
}

MeasureOptions checkingEveryEntry() { return {.checkpointEvery = 1}; }

TEST(DirectoryWalk, ACancelledScanStopsTheWalk) {
    FixtureTree tree;
    const std::string root = tree.folder("root");
    tree.file("root/a", 1);
    ScanControl control;
    control.cancel();
    EXPECT_THROW(measured(root, checkingEveryEntry(), {}, &control), CancellationError);
}

TEST(DirectoryWalk, CancelDuringAWalkEndsItWithTheCancellationError) {
    FixtureTree tree;
    const std::string root = tree.folder("root");
    for (int index = 0; index < 5; ++index) tree.file("root/f" + std::to_string(index), 1);
    ScanControl control;
    control.pause();
    const SteppingClock clock(100ms);
    auto walking = std::async(std::launch::async,
                              [&] { return measuredWatched(root, checkingEveryEntry(), control, clock.watchdog()); });
    ASSERT_TRUE(clock.awaitLooks(3));
    EXPECT_EQ(walking.wait_for(0s), std::future_status::timeout);
    control.cancel();
    EXPECT_THROW(walking.get(), CancellationError);
}

TEST(DirectoryWalk, APauseLongerThanTheStallTimeOutIsNoStall) {
    FixtureTree tree;
    const std::string root = tree.folder("root");
    for (int index = 0; index < 5; ++index) tree.file("root/f" + std::to_string(index), 1);
    MeasureOptions options = checkingEveryEntry();
    options.stallTimeout = 1;
    ScanControl control;
    control.pause();
    SteppingClock clock(100ms);
    auto walking =
        std::async(std::launch::async, [&] { return measuredWatched(root, options, control, clock.watchdog()); });
    // Half as long again as the time-out passes in the pause; then time stands still, so the
    // resumed walk, however slow its thread, answers before any further time-out.
    ASSERT_TRUE(clock.awaitLooks(16));
    clock.stop();
    EXPECT_EQ(walking.wait_for(0s), std::future_status::timeout);
    control.resume();
    const auto result = walking.get();
    EXPECT_FALSE(result.wasTruncated);
    EXPECT_EQ(result.inspection.entryCount, 6);
    EXPECT_TRUE(result.inspection.gaps.empty());
}

TEST(DirectoryWalk, PausedTimeCountsAgainstTheTimeBudget) {
    FixtureTree tree;
    const std::string root = tree.folder("root");
    for (int index = 0; index < 5; ++index) tree.file("root/f" + std::to_string(index), 1);
    MeasureOptions options = checkingEveryEntry();
    options.timeBudget = 0.3;
    ScanControl control;
    control.pause();
    auto walking = std::async(std::launch::async, [&] { return measured(root, options, {}, &control); });
    std::this_thread::sleep_for(500ms);
    control.resume();
    const auto result = walking.get();
    EXPECT_TRUE(result.wasTruncated);
    EXPECT_EQ(result.inspection.gaps, std::vector<InspectionGap>{{InspectionGap::TimeBudget{0}}});
    EXPECT_EQ(result.inspection.entryCount, 1) << "stopped at the checkpoint where it waited";
}

// A walk reads folders ahead of itself on several threads; whatever the number of threads and
// however they are scheduled, its result must be the one a single thread gives, down to which
// examples and denied paths are kept.

// A tree of folders of random breadth and depth holding files the music profile protects or
// shows for review, links, hard links, and folders that a user other than root can list but not
// examine inside (0644) or not open at all (0700) when `closeFolders`.
void makeRandomTree(FixtureTree& tree, const std::string& root, std::uint32_t seed, bool closeFolders) {
    std::mt19937 random(seed);
    const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    std::vector<std::string> files;
    std::vector<std::pair<std::string, int>> folders{{root, 0}};
    for (std::size_t next = 0; next < folders.size(); ++next) {
        const auto [folder, depth] = folders[next];
        const int entries = depth == 0 ? 16 : 3 + static_cast<int>(random() % 12);
        for (int index = 0; index < entries; ++index) {
            const std::string path = folder + "/e" + std::to_string(index);
            if (depth < 6 && chance(25)) {
                tree.folder(path);
                folders.emplace_back(path, depth + 1);
            } else if (chance(8)) {
                tree.file(path + "take.wav", random() % 100);
            } else if (chance(8)) {
                tree.file(path + "settings.bak", 3);
            } else if (chance(6)) {
                tree.symlink(path, "../e0");
            } else if (chance(5) && !files.empty()) {
                tree.hardLink(path, files[random() % files.size()]);
            } else {
                files.push_back(tree.file(path, random() % 5000).lexically_relative(tree.path()).string());
            }
        }
        if (closeFolders && depth > 0 && chance(8)) tree.chmod(folder, chance(50) ? 0644 : 0700);
    }
}

// Everything a caller may read of a result.
std::string fullText(const MeasurementResult& result) {
    const json::Encoder encoder = json::Encoder::plain();
    std::ostringstream text;
    text << encoder.text(result.size) << "\n"
         << encoder.text(result.inspection) << "\n"
         << encoder.text(result.deniedPaths) << "\n"
         << encoder.text(result.matchedPaths) << " " << result.matchedCount << " truncated=" << result.wasTruncated
         << "\n";
    if (result.manifest) {
        ContentDigest manifest;
        for (const auto& [path, identity] : *result.manifest) {
            manifest.add(path, identity);
            text << path << "|";
        }
        text << "\nmanifest " << manifest.text();
    }
    return text.str();
}

// Where `text` first differs from `expected`: the line's number and both lines from a little
// before the first byte that differs, cut short, so that a failure reads at a glance.
std::string firstDifference(const std::string& text, const std::string& expected) {
    std::istringstream got(text);
    std::istringstream wanted(expected);
    std::string gotLine;
    std::string wantedLine;
    for (int number = 1;; ++number) {
        const bool more = static_cast<bool>(std::getline(got, gotLine));
        const bool moreWanted = static_cast<bool>(std::getline(wanted, wantedLine));
        if (!more && !moreWanted) return "only in the end of a line";
        if (more && moreWanted && gotLine == wantedLine) continue;
        if (!more) gotLine = "(none)";
        if (!moreWanted) wantedLine = "(none)";
        const auto at = static_cast<std::size_t>(std::ranges::mismatch(gotLine, wantedLine).in1 - gotLine.begin());
        const std::size_t from = at > 60 ? at - 60 : 0;
        return "line " + std::to_string(number) + " from byte " + std::to_string(from) + " is \"" +
               gotLine.substr(from, 200) + "\" instead of \"" + wantedLine.substr(from, 200) + "\"";
    }
}

class ParallelWalk : public ::testing::Test {
protected:
    ParallelWalk() : root_(tree_.folder("home/Sessions").string()) {}

    // Few examples and denied paths kept, so the order they were met in shows; recording beside
    // and reading ahead from the first entries.
    static DirectoryMeasurer measurer() {
        DirectoryMeasurer measurer;
        measurer.maxMatchesRecorded = 4;
        measurer.maxDeniedRecorded = 3;
        measurer.recordBesideAfter = 40;
        measurer.readBesideAfter = 0;
        return measurer;
    }

    std::shared_ptr<const DescendantPolicy> policy() const {
        const ProtectionEngine engine(MusicProductionProfile::profile(home()), {}, home());
        return std::make_shared<DescendantPolicy>(engine.descendantPolicy(root_, ContentRole::generic, {}));
    }

    // With exactly `threads` reading, however few processors there are.
    MeasurementResult walk(const MeasureOptions& options, std::size_t threads,
                           const std::vector<std::string>& excluding, WalkJob* job = nullptr) {
        DirectoryMeasurer reading = measurer();
        reading.readingThreads = threads;
        WalkJob own;
        return reading.walk(root_, options, job ? *job : own, policy().get(), excluding, true, {});
    }

    // A folder of `count` empty files below the root.
    void fill(const std::string& folder, int count) {
        tree_.folder("home/Sessions/" + folder);
        for (int index = 0; index < count; ++index)
            tree_.file("home/Sessions/" + folder + "/f" + std::to_string(index), 0);
    }

    // What differs from the single-threaded walk with 2, 4 and 8 threads (8 twice),
    // for a whole walk, an entry budget, a depth limit and excluded folders; "" when nothing.
    std::string differencesAcrossThreadCounts(bool expectDenials) {
        MeasureOptions budget = MeasureOptions::standard();
        budget.maxEntries = 300;
        MeasureOptions shallow = MeasureOptions::standard();
        shallow.maxDepth = 2;
        const struct {
            const char* name;
            MeasureOptions options;
            std::vector<std::string> excluding;
        } cases[] = {{"whole", MeasureOptions::standard(), {}},
                     {"entry budget", budget, {}},
                     {"depth limit", shallow, {}},
                     {"excluded", MeasureOptions::standard(), {root_ + "/e1", root_ + "/e3/e2"}}};
        std::string differences;
        for (const auto& walkCase : cases) {
            const MeasurementResult single = walk(walkCase.options, 1, walkCase.excluding);
            const std::string singleText = fullText(single);
            if (walkCase.options == MeasureOptions::standard() && walkCase.excluding.empty()) {
                if (single.matchedCount <= 4) differences += "too few protected entries to keep examples in order\n";
                if ((single.size.deniedCount() > 3) != expectDenials) differences += "denials not as expected\n";
            }
            for (const std::size_t threads : {2, 4, 8, 8}) {
                const std::string parallel = fullText(walk(walkCase.options, threads, walkCase.excluding));
                if (parallel != singleText) {
                    differences += walkCase.name + std::string(" with ") + std::to_string(threads) +
                                   " threads: " + firstDifference(parallel, singleText) + "\n";
                }
            }
        }
        return differences;
    }

    // 900 entries in the folder `huge`: files, links and a few folders.
    void fillHuge(const std::string& huge) {
        tree_.folder(huge);
        for (int index = 0; index < 900; ++index) {
            const std::string path = huge + "/n" + std::to_string(index);
            if (index % 97 == 0) {
                tree_.folder(path);
                tree_.file(path + "/inside.wav", 7);
            } else if (index % 13 == 0) {
                tree_.file(path + "take.wav", 5);
            } else if (index % 17 == 0) {
                tree_.symlink(path, "n1");
            } else {
                tree_.file(path, index % 3);
            }
        }
    }

    std::string home() const { return tree_.path("home").string(); }

    FixtureTree tree_;
    const std::string root_;
};

TEST_F(ParallelWalk, EveryThreadCountGivesTheSingleThreadedResult) {
    if (!UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "closed folders are denied only to another user";
    makeRandomTree(tree_, "home/Sessions", 20240611, true);
    EXPECT_EQ(differencesAcrossThreadCounts(false), "") << "as root";
    // As another user the closed folders are denied; the child reports what differs.
    const auto outcome = UnprivilegedChild().run([&] { return differencesAcrossThreadCounts(true); });
    ASSERT_TRUE(outcome.succeeded) << outcome.failure;
    EXPECT_EQ(outcome.value, "") << "as another user";
}

// A chain of folders far deeper than a folder's place is held in place for, with a folder and
// files beside it at every depth, so the readers choose among several there: every thread count
// takes them in the single-threaded order.
TEST_F(ParallelWalk, FoldersFarDownAreTakenInTheSameOrder) {
    std::string folder = "home/Sessions";
    for (int depth = 0; depth < 3 * static_cast<int>(FolderPlace::heldInPlace); ++depth) {
        tree_.file(folder + "/take" + std::to_string(depth) + ".wav", 10);
        tree_.file(folder + "/notes.txt", depth);
        tree_.file(folder + "/beside/inside.txt", 3);
        folder += "/down";
    }
    EXPECT_EQ(differencesAcrossThreadCounts(false), "");
}

// A judging that judges every entry ordinary and notes the thread that walked.
class ThreadNotingJudging final : public EntryJudging {
public:
    ContentRole rootRole() const override { return ContentRole::generic; }
    const std::set<ProtectionCategory>& exemptions() const override { return none_; }
    DirectoryContext rootContext(const std::vector<std::string_view>&) const override {
        walkedOn = static_cast<pid_t>(::gettid());
        return {};
    }
    DirectoryContext context(std::string_view, std::string_view, const std::vector<std::string_view>&,
                             const DirectoryContext&) const override {
        std::lock_guard lock(mutex_);
        enteredOn_.insert(static_cast<pid_t>(::gettid()));
        return {};
    }
    EntryVerdict classify(const std::string&, std::string_view, bool, const DirectoryContext&) const override {
        return EntryVerdict::ordinary();
    }
    std::vector<ProtectedMatch> bundleLinkBlockers(const LinkTargets&, const std::vector<std::string>&,
                                                   const std::string&) const override {
        return {};
    }
    bool enteredAFolderOn(pid_t thread) const {
        std::lock_guard lock(mutex_);
        return enteredOn_.contains(thread);
    }
    mutable std::atomic<pid_t> walkedOn{0};

private:
    std::set<ProtectionCategory> none_;
    mutable std::mutex mutex_;
    mutable std::set<pid_t> enteredOn_;  // the threads that entered a folder (read it whole)
};

// A tree that fits the caller's share of entries is walked on the caller's own thread; a larger
// one, or one with low I/O, on a walk thread; either way with the result a walk thread gives.
TEST(CallerThreadWalk, SmallTreesAreWalkedWhereTheyAreAskedFor) {
    FixtureTree tree;
    for (int index = 0; index < 9; ++index) tree.file("small/f" + std::to_string(index), 10);
    for (int index = 0; index < 300; ++index)
        tree.file("large/d" + std::to_string(index % 7) + "/f" + std::to_string(index), 10);
    struct Case {
        const char* name;
        std::string folder;
        MeasureOptions options;
        bool onCallerThread;
    };
    const std::vector<Case> cases{
        {"small", "small", MeasureOptions::standard(), true},
        {"large", "large", MeasureOptions::standard(), false},
        {"large with its own small entry limit", "large", MeasureOptions{.maxEntries = 100}, true},
        {"small with low I/O", "small", MeasureOptions{.lowIO = true}, false},
    };
    const pid_t caller = static_cast<pid_t>(::gettid());
    for (const auto& walkCase : cases) {
        SCOPED_TRACE(walkCase.name);
        const auto measure = [&](std::int64_t callerThreadEntries, ThreadNotingJudging& judging) {
            DirectoryMeasurer measurer;
            measurer.callerThreadEntries = callerThreadEntries;
            auto result =
                measurer.measure(tree.path(walkCase.folder), walkCase.options, nullptr,
                                 std::shared_ptr<const EntryJudging>(&judging, [](const EntryJudging*) {}), {}, true);
            result.inspection.inspectedAt = {};
            return fullText(result);
        };
        ThreadNotingJudging onWalkThread;
        const std::string expected = measure(0, onWalkThread);
        EXPECT_NE(onWalkThread.walkedOn, caller);
        ThreadNotingJudging judging;
        EXPECT_EQ(measure(256, judging), expected);
        EXPECT_EQ(judging.walkedOn == caller, walkCase.onCallerThread);
    }
}

// A tree whose names already show it is beyond the caller's share goes to a walk thread before
// the caller's thread examines the entries of the folder that shows it.
TEST(CallerThreadWalk, LargeFoldersAreLeftToTheWalkThread) {
    FixtureTree tree;
    for (int index = 0; index < 2000; ++index) tree.file("large/huge/f" + std::to_string(index), 1);
    ThreadNotingJudging judging;
    DirectoryMeasurer measurer;
    const auto result =
        measurer.measure(tree.path("large"), MeasureOptions::standard(), nullptr,
                         std::shared_ptr<const EntryJudging>(&judging, [](const EntryJudging*) {}), {}, true);
    EXPECT_EQ(result.inspection.entryCount, 2002);
    EXPECT_FALSE(judging.enteredAFolderOn(static_cast<pid_t>(::gettid())));
    EXPECT_NE(judging.walkedOn, static_cast<pid_t>(::gettid()));
}

// A folder of more entries than one piece of examination is examined by several threads at once;
// its entries, subfolders and examples still come in the order one thread finds them.
TEST_F(ParallelWalk, HugeFoldersGiveTheSingleThreadedResult) {
    makeRandomTree(tree_, "home/Sessions", 99, false);
    for (const std::string huge : {"home/Sessions/huge", "home/Sessions/wide", "home/Sessions/wide/deeper"}) {
        fillHuge(huge);
    }
    EXPECT_EQ(differencesAcrossThreadCounts(false), "");
}

// Reading threads may start at the first entries, midway through the walk or never: the digest is
// still that of every entry in the manifest, each once, under its own path.
TEST_F(ParallelWalk, TheDigestIsThatOfEveryEntryWheneverThreadsStart) {
    makeRandomTree(tree_, "home/Sessions", 31, false);
    for (const std::size_t readBesideAfter : {0, 100}) {
        for (const std::size_t threads : {1, 2, 4}) {
            DirectoryMeasurer reading = measurer();
            reading.readBesideAfter = readBesideAfter;
            reading.readingThreads = threads;
            WalkJob job;
            const MeasurementResult result =
                reading.walk(root_, MeasureOptions::standard(), job, policy().get(), {}, true, {});
            ContentDigest manifest;
            for (const auto& [path, identity] : *result.manifest) manifest.add(path, identity);
            ASSERT_GT(manifest.count, 300);
            EXPECT_EQ(result.inspection.digest, manifest.text())
                << threads << " threads after " << readBesideAfter << " entries";
            EXPECT_EQ(result.inspection.entryCount, manifest.count);
        }
    }
}

// The thread that reads a folder digests its entries, a huge folder piece by piece on several
// threads: the digest is still that of every entry in the manifest, each once, under its own path.
TEST_F(ParallelWalk, HugeFoldersDigestedInPiecesGiveTheDigestOfEveryEntry) {
    makeRandomTree(tree_, "home/Sessions", 5, false);
    for (const std::string huge : {"home/Sessions/huge", "home/Sessions/e2/huge"}) fillHuge(huge);
    for (const std::size_t threads : {1, 4}) {
        const MeasurementResult result = walk(MeasureOptions::standard(), threads, {});
        ContentDigest manifest;
        for (const auto& [path, identity] : *result.manifest) manifest.add(path, identity);
        ASSERT_GT(manifest.count, 2 * 900);
        EXPECT_EQ(result.inspection.digest, manifest.text()) << threads << " threads";
    }
}

// Threads that start once the walk has listed a huge first folder share its examination with the
// walk; the result, of a whole walk and of one stopped by its budget, is still the single-threaded one.
TEST_F(ParallelWalk, ThreadsStartedInAHugeFolderGiveTheSingleThreadedResult) {
    fillHuge("home/Sessions/huge");
    MeasureOptions budget = MeasureOptions::standard();
    budget.maxEntries = 700;
    for (const MeasureOptions& options : {MeasureOptions::standard(), budget}) {
        std::string single;
        for (const std::size_t threads : {1, 2, 4, 8}) {
            DirectoryMeasurer reading = measurer();
            reading.readBesideAfter = 500;
            reading.readingThreads = threads;
            WalkJob job;
            const std::string text = fullText(reading.walk(root_, options, job, policy().get(), {}, true, {}));
            if (threads == 1) single = text;
            EXPECT_EQ(text, single) << threads << " threads, budget " << options.maxEntries.value_or(0);
        }
    }
}

// A scan paused mid-walk holds every thread and then goes on to the same result; cancelled while
// paused, the walk ends with the cancellation, its threads stopped.
TEST_F(ParallelWalk, PauseAndCancelLeaveTheResultAlone) {
    makeRandomTree(tree_, "home/Sessions", 7, false);
    const MeasureOptions frequent{.checkpointEvery = 8};
    const std::string expected = fullText(walk(frequent, 1, {}));
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "resumed");
        ScanControl control;
        control.pause();
        auto walking = std::async(std::launch::async, [&] {
            DirectoryMeasurer reading = measurer();
            reading.readingThreads = 4;
            MeasurementResult result = reading.measure(root_, frequent, &control, policy(), {}, true);
            result.inspection.inspectedAt = {};
            return result;
        });
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(walking.wait_for(0s), std::future_status::timeout) << "a paused walk went on";
        if (cancel) {
            control.cancel();
            EXPECT_THROW(walking.get(), CancellationError);
        } else {
            control.resume();
            EXPECT_EQ(fullText(walking.get()), expected);
        }
    }
}

// Reading a folder beats the job's progress every 256 names, so how far threads read shows in it.
// With the entry budget spent in the folder the walk takes first, the huge folder beyond it,
// which the walk never reaches, is not read ahead either.
TEST_F(ParallelWalk, ReadingAheadStopsAtTheEntryBudget) {
    tree_.folder("home/Sessions/p");
    tree_.folder("home/Sessions/q");
    // The walk takes the root's folders in the order the file system lists them.
    const bool pFirst = std::filesystem::directory_iterator(root_)->path().filename() == "p";
    fill(pFirst ? "p" : "q", 400);
    fill(std::string(pFirst ? "q" : "p") + "/huge", 20'000);
    MeasureOptions budget = MeasureOptions::standard();
    budget.maxEntries = 300;
    WalkJob single;
    const std::string expected = fullText(walk(budget, 1, {}, &single));
    WalkJob parallel;
    EXPECT_EQ(fullText(walk(budget, 8, {}, &parallel)), expected);
    // A beat or two more for each thread; the huge folder alone would add 156.
    EXPECT_LE(parallel.progress(), single.progress() + 16);
}

// Cancelled while threads read huge folders, the walk ends at once: every read stops within its
// next 256 names, and the walk returns with its threads joined.
TEST_F(ParallelWalk, CancelStopsReadsInHugeFolders) {
    fill("a", 20'000);
    fill("b", 20'000);
    WalkJob job;
    auto walking = std::async(std::launch::async, [&] { return walk(MeasureOptions::standard(), 4, {}, &job); });
    while (job.progress() < 2 && walking.wait_for(0s) == std::future_status::timeout) std::this_thread::yield();
    const std::int64_t atCancel = job.progress();
    job.markCancelled();
    EXPECT_THROW(walking.get(), CancellationError);
    // A few beats for each thread, with room for a loaded machine where a reader sees the cancel
    // late; reading both folders to the end would add over 300.
    EXPECT_LE(job.progress() - atCancel, 150);
}

}  // namespace
}  // namespace qm
