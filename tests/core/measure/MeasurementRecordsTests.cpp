#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/MeasureOptions.h"
#include "core/measure/MeasurementResult.h"
#include "core/measure/WalkThreadCount.h"

namespace qm {
namespace {

TEST(MeasureOptions, CheckpointEveryIsAtLeastOne) {
    for (const auto& [asked, used] : {std::pair<std::int64_t, std::int64_t>{0, 1}, {-5, 1}, {512, 512}})
        EXPECT_EQ(MeasureOptions{.checkpointEvery = asked}.entriesPerCheckpoint(), used) << asked;
}

TEST(MeasureOptions, AskedThreadsRangeFromOneToTheAutomaticMost) {
    for (const auto& [asked, used] :
         {std::pair<std::int64_t, std::size_t>{-3, 1}, {0, 1}, {1, 1}, {5, 5}, {8, 8}, {9, 8}, {4096, 8}})
        EXPECT_EQ(WalkThreadCount::choose(asked, 0), used) << asked;
}

TEST(MeasureOptions, Presets) {
    const MeasureOptions standard = MeasureOptions::standard();
    EXPECT_EQ(standard.maxDepth, std::nullopt);
    EXPECT_EQ(standard.entriesPerCheckpoint(), 512);
    EXPECT_EQ(standard.maxEntries, std::nullopt);
    EXPECT_EQ(standard.timeBudget, std::nullopt);
    EXPECT_EQ(standard.stallTimeout, 60);
    EXPECT_FALSE(standard.lowIO);
    EXPECT_EQ(standard.threads, std::nullopt);
    MeasureOptions bounded = standard;
    bounded.maxEntries = 400'000;
    bounded.timeBudget = 45;
    bounded.stallTimeout = 20;
    EXPECT_EQ(MeasureOptions::bounded(), bounded);
}

TEST(MeasureOptions, NoEntryBudgetDiffersFromABudgetOfZero) {
    MeasureOptions withZero = MeasureOptions::standard();
    withZero.maxEntries = 0;
    EXPECT_NE(withZero, MeasureOptions::standard());
}

TEST(MeasurementResult, NoManifestDiffersFromAnEmptyOne) {
    MeasurementResult withEmpty;
    withEmpty.manifest.emplace();
    EXPECT_NE(withEmpty, MeasurementResult{});
}

struct PackageCase {
    const char* path;
    bool isPackage;
};

// Shown by name in test listings.
void PrintTo(const PackageCase& value, std::ostream* out) { *out << value.path; }

class PackagePaths : public ::testing::TestWithParam<PackageCase> {};

TEST_P(PackagePaths, AreToldByTheirExtension) {
    EXPECT_EQ(DirectoryMeasurer::isPackagePath(GetParam().path), GetParam().isPackage) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Extensions, PackagePaths,
                         ::testing::Values(PackageCase{"/Applications/Example.app", true},
                                           PackageCase{"/Library/Audio/Plug-Ins/VST3/Synth.VST3", true},
                                           PackageCase{"/Users/a/Pictures/Photos Library.photoslibrary", true},
                                           PackageCase{"/Users/a/Example.app/", true},
                                           PackageCase{"/tmp/archive.zip", false}, PackageCase{"/tmp/README", false},
                                           PackageCase{"/tmp/backup.tar.gz", false}, PackageCase{"/tmp/app", false},
                                           PackageCase{"/tmp/folder.app/file", false}));

}  // namespace
}  // namespace qm
