#include <gtest/gtest.h>

#include <string>

#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/MeasureOptions.h"
#include "core/measure/MeasurementResult.h"

namespace qm {
namespace {

TEST(MeasureOptions, CheckpointEveryIsAtLeastOne) {
    EXPECT_EQ(MeasureOptions(std::nullopt, 0, std::nullopt, std::nullopt, 60, false).checkpointEvery(), 1);
    EXPECT_EQ(MeasureOptions(std::nullopt, -5, std::nullopt, std::nullopt, 60, false).checkpointEvery(), 1);
    EXPECT_EQ(MeasureOptions(std::nullopt, 512, std::nullopt, std::nullopt, 60, false).checkpointEvery(), 512);
}

TEST(MeasureOptions, Presets) {
    const MeasureOptions standard = MeasureOptions::standard();
    EXPECT_EQ(standard, MeasureOptions(std::nullopt, 512, std::nullopt, std::nullopt, 60, false));
    EXPECT_EQ(MeasureOptions::bounded(), MeasureOptions(std::nullopt, 512, 400'000, 45.0, 20, false));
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
