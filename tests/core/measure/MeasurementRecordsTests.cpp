/*
 * Pins down the value rules that a directory measurement rests on, without walking any disk. The
 * thread count and package tests feed tables of inputs to static functions and compare the
 * answers. The options and result tests build values in memory and compare them, with care for the
 * difference between an absent optional and a zero or empty one. The tests share no state, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/MeasureOptions.h"
#include "core/measure/MeasurementResult.h"
#include "core/measure/WalkThreadCount.h"

namespace qm {
namespace {

TEST(MeasureOptions, CheckpointEveryIsAtLeastOne) {
    // Zero and -5 are both raised to 1, while 512 passes through unchanged, so a caller never gets
    // an interval below one entry.
    for (const auto& [asked, used] : {std::pair<std::int64_t, std::int64_t>{0, 1}, {-5, 1}, {512, 512}})
        EXPECT_EQ(MeasureOptions{.checkpointEvery = asked}.entriesPerCheckpoint(), used) << asked;
}

TEST(WalkThreadCount, FitsTheAskTheProcessorsAndTheDisk) {
    using namespace std::chrono_literals;
    // Each row gives the four inputs and the expected count. An ask of 9 on 16 processors is cut
    // to 8, and 8 on 4 processors to 4. Zero processors still give one thread.
    const struct {
        std::optional<std::int64_t> asked;
        std::size_t processors;
        bool rotates;
        // Empty means that nothing was timed, which is not the same as a latency of zero.
        std::optional<std::chrono::steady_clock::duration> latency;
        std::size_t threads;
    } cases[] = {
        {-3, 16, false, {}, 1},
        {0, 16, false, {}, 1},
        {1, 16, false, {}, 1},
        {5, 16, false, {}, 5},
        {8, 16, false, {}, 8},
        {9, 16, false, {}, 8},
        {4096, 16, false, {}, 8},
        {std::nullopt, 16, false, {}, 8},
        // No more threads than processors, asked or not.
        {8, 4, false, {}, 4},
        {std::nullopt, 4, false, {}, 4},
        {std::nullopt, 1, false, {}, 1},
        {std::nullopt, 0, false, {}, 1},
        // A disk that says it rotates is believed when it answers as slowly as a seek, or before
        // anything was timed; one that answers at once does not seek.
        {std::nullopt, 4, true, 8ms, 2},
        {std::nullopt, 4, true, 2ms, 2},
        {std::nullopt, 4, true, std::nullopt, 2},
        {std::nullopt, 4, true, 300us, 4},
        {std::nullopt, 4, true, 20us, 4},
        {std::nullopt, 1, true, 8ms, 1},
        // An asked count is not the disk's to lower.
        {4, 8, true, 8ms, 4},
    };
    for (const auto& fit : cases) {
        // In the failure message -1 stands for an absent ask or latency.
        EXPECT_EQ(WalkThreadCount::fitting(fit.asked, fit.processors, fit.rotates, fit.latency), fit.threads)
            << "asked " << fit.asked.value_or(-1) << ", " << fit.processors << " processors, rotates " << fit.rotates
            << ", latency "
            << (fit.latency ? std::chrono::duration_cast<std::chrono::microseconds>(*fit.latency).count() : -1);
    }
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
    // Starting from the standard preset and changing three fields means that any other compared
    // field in which the bounded preset strays fails here too.
    MeasureOptions bounded = standard;
    bounded.maxEntries = 400'000;
    bounded.timeBudget = 45;
    bounded.stallTimeout = 20;
    EXPECT_EQ(MeasureOptions::bounded(), bounded);
}

TEST(MeasureOptions, NoEntryBudgetDiffersFromABudgetOfZero) {
    MeasureOptions withZero = MeasureOptions::standard();
    // Zero is a budget that allows nothing, while an absent value sets no limit, so equality must
    // keep them apart.
    withZero.maxEntries = 0;
    EXPECT_NE(withZero, MeasureOptions::standard());
}

TEST(MeasurementResult, NoManifestDiffersFromAnEmptyOne) {
    MeasurementResult withEmpty;
    // This makes the optional hold a default manifest, so only its presence differs from the fresh
    // result.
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

// The extension matches whatever its case, as VST3 shows, and a trailing slash is ignored. Only
// the last component counts: a file inside folder.app is no package, and a bare "app" has no
// extension.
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
