/*
 * Tests how file sizes are stored, shown and added up without counting a hard-linked file twice. A
 * measurement holds optional logical and allocated totals, a basis saying how they were obtained,
 * and rarer counts changed through editRareCounts(). uniqueBytes() goes through a list in order,
 * remembers linked files by device and file number, and takes a repeat's bytes off the later item.
 * uniqueBytesSharing() keeps that memory in a set the caller owns, so it lasts across calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/base/Hashing.h"
#include "core/model/Json.h"
#include "core/model/SizeMeasurement.h"

namespace qm {
namespace {

// Makes a measured value whose logical total is half the allocated one, so that tests can tell
// which of the two was used. The map goes from file number to bytes.
SizeMeasurement measured(std::uint64_t allocated, std::int64_t device,
                         std::map<std::uint64_t, std::uint64_t> linked = {}) {
    SizeMeasurement measurement;
    measurement.logical = ByteCount{allocated / 2};
    measurement.allocated = ByteCount{allocated};
    measurement.fileCount = 3;
    measurement.directoryCount = 1;
    measurement.basis = SizeBasis::measured;
    // Without links the rare counts are never touched, and the test of zeroed counts relies on
    // such a measurement.
    if (!linked.empty())
        measurement.editRareCounts().linkedFiles = SizeMeasurement::LinkedFiles{device, std::move(linked)};
    return measurement;
}

TEST(SizeMeasurementPresets, UnavailableAndReportedByTool) {
    const auto none = SizeMeasurement::unavailable();
    EXPECT_FALSE(none.logical);
    EXPECT_FALSE(none.allocated);
    EXPECT_EQ(none.basis, SizeBasis::unavailable);
    EXPECT_FALSE(none.isComplete());
    EXPECT_EQ(none, SizeMeasurement{});

    // A negative figure from a tool, here -3, becomes 0, while a missing figure stays missing and
    // leaves no preferred total.
    const auto tool = SizeMeasurement::reportedByTool(1500, -3);
    EXPECT_EQ(tool.logical, ByteCount{1500});
    EXPECT_EQ(tool.allocated, ByteCount{0});
    EXPECT_EQ(tool.basis, SizeBasis::reportedByTool);
    EXPECT_TRUE(tool.isComplete());
    EXPECT_FALSE(SizeMeasurement::reportedByTool(std::nullopt, std::nullopt).preferredBytes());
}

TEST(SizeMeasurementDisplay, ShowsThePreferredTotal) {
    EXPECT_EQ(SizeMeasurement::unavailable().displayText(), "—");

    SizeMeasurement partial;
    // Allocated wins over logical when both are present, hence 2.50 MB and not 10 bytes; the
    // partial basis adds the ≥ sign.
    partial.allocated = ByteCount{2'500'000};
    partial.logical = ByteCount{10};
    partial.basis = SizeBasis::partial;
    EXPECT_EQ(partial.displayText(), "≥ 2.50 MB");
    EXPECT_FALSE(partial.isComplete());

    SizeMeasurement logicalOnly;
    logicalOnly.logical = ByteCount{1500};
    logicalOnly.basis = SizeBasis::measured;
    EXPECT_EQ(logicalOnly.displayText(), "1.50 kB");
    EXPECT_EQ(logicalOnly.preferredBytes(), ByteCount{1500});
}

TEST(SizeMeasurementUniqueBytes, SharedLinkCountsOnceOnTheSameVolume) {
    const auto first = measured(20000, 1, {{12, 8192}});
    const auto second = measured(10000, 1, {{12, 8192}, {13, 4096}});
    // File 12 is charged to whichever item comes first. The second item then gets 10000 - 8192 =
    // 1808; in the opposite order the other one gets 20000 - 8192 = 11808.
    EXPECT_EQ(SizeMeasurement::uniqueBytes({first, second}), (std::vector<ByteCount>{{20000}, {10000 - 8192}}));
    EXPECT_EQ(SizeMeasurement::uniqueBytes({second, first}), (std::vector<ByteCount>{{10000}, {20000 - 8192}}));

    // The shared 8192 bytes exceed this item's total of 4096, so its result stops at 0.
    const auto small = measured(4096, 1, {{12, 8192}});
    EXPECT_EQ(SizeMeasurement::uniqueBytes({first, small}), (std::vector<ByteCount>{{20000}, {0}}));

    // File numbers are told apart by device, so 12 on device 2 is another file and nothing is
    // taken off.
    const auto otherVolume = measured(10000, 2, {{12, 8192}});
    EXPECT_EQ(SizeMeasurement::uniqueBytes({first, otherVolume}), (std::vector<ByteCount>{{20000}, {10000}}));
}

TEST(SizeMeasurementUniqueBytes, WithoutAllocatedTotalTakesNoPart) {
    auto logicalOnly = measured(10000, 1, {{12, 8192}});
    logicalOnly.allocated.reset();
    const auto full = measured(20000, 1, {{12, 8192}});
    // Without an allocated total the item reports its logical 5000 and does not claim file 12, so
    // the next item still counts its full 20000.
    EXPECT_EQ(SizeMeasurement::uniqueBytes({logicalOnly, full}), (std::vector<ByteCount>{{5000}, {20000}}));
    EXPECT_EQ(SizeMeasurement::uniqueBytes({SizeMeasurement::unavailable()}), (std::vector<ByteCount>{{0}}));
}

TEST(SizeMeasurementUniqueBytes, SharedSetCarriesAcrossCalls) {
    // The first call records file 12 of device 1 here, so the second call, given the same item,
    // returns 20000 - 8192 = 11808.
    std::unordered_set<SizeMeasurement::File> seen;
    const auto item = measured(20000, 1, {{12, 8192}});
    EXPECT_EQ(SizeMeasurement::uniqueBytesSharing({item}, seen), (std::vector<ByteCount>{{20000}}));
    EXPECT_EQ(SizeMeasurement::uniqueBytesSharing({item}, seen), (std::vector<ByteCount>{{20000 - 8192}}));
    EXPECT_TRUE(seen.contains(SizeMeasurement::File{1, 12}));
}

TEST(SizeMeasurementJson, WritesLinkedFilesAsAFlatArray) {
    auto measurement = measured(20000, 5, {{12, 8192}});
    measurement.logical.reset();
    const auto object = json::encode(measurement, json::Encoder::plain());
    EXPECT_FALSE(object.contains("logical"));
    EXPECT_EQ(object["allocated"], json::Value::parse(R"({"bytes":20000})"));
    EXPECT_EQ(object["basis"], "measured");
    // File number and size alternate in the array: 12, then its 8192 bytes.
    EXPECT_EQ(object["linkedFiles"], json::Value::parse(R"({"device":5,"bytes":[12,8192]})"));
    // The absent logical total is left out, but counts that are zero are still written, which
    // makes ten keys.
    EXPECT_EQ(object.size(), 10u);
    EXPECT_FALSE(json::encode(SizeMeasurement::unavailable(), json::Encoder::plain()).contains("linkedFiles"));
}

TEST(SizeMeasurementJson, RoundTripsEveryField) {
    SizeMeasurement measurement{.logical = ByteCount{1},
                                .allocated = ByteCount{2},
                                .fileCount = 3,
                                .directoryCount = 4,
                                .basis = SizeBasis::partial};
    measurement.editRareCounts() = {.datalessCount = 5,
                                    .datalessLogical = ByteCount{6},
                                    .hardLinkDuplicatesSkipped = 7,
                                    .crossDeviceSkipped = 8,
                                    .deniedCount = 9,
                                    .linkedFiles = SizeMeasurement::LinkedFiles{-1, {{1, 2}, {3, 4}}, {{{3, {1, 2}}}}}};
    const auto back = json::Decoder::iso8601().read<SizeMeasurement>(json::Encoder::shared().text(measurement));
    EXPECT_EQ(back, measurement);
    EXPECT_EQ(hashValue(back), hashValue(measurement));
}

// Counts set back to zero are the same measurement as counts never set, and an edit of a copy
// leaves the measurement it was copied from as it was.
TEST(SizeMeasurementRareCounts, ZeroCountsEqualNoneAndCopiesEditApart) {
    const SizeMeasurement none = measured(10, 1);
    SizeMeasurement denied = none;
    denied.editRareCounts().deniedCount = 2;
    SizeMeasurement reset = denied;
    // Leaves rare counts that were edited but now hold zero. Equality, hash and JSON text must go
    // by the values, not by whether an edit ever took place.
    reset.editRareCounts().deniedCount = 0;
    EXPECT_EQ(denied.deniedCount(), 2);
    EXPECT_NE(denied, none);
    EXPECT_EQ(reset, none);
    EXPECT_EQ(hashValue(reset), hashValue(none));
    EXPECT_EQ(json::Encoder::shared().text(reset), json::Encoder::shared().text(none));
}

TEST(SizeMeasurementJson, RefusesBadBasisAndOddLinkArrays) {
    // An unfinished object ending in a comma; the cases below append a basis and the closing
    // brace.
    const std::string base = R"({"fileCount":0,"directoryCount":0,"datalessCount":0,"datalessLogical":{"bytes":0},)"
                             R"("hardLinkDuplicatesSkipped":0,"crossDeviceSkipped":0,"deniedCount":0,)";
    EXPECT_EQ(json::Decoder::iso8601().read<SizeMeasurement>(base + R"("basis":"unavailable"})"),
              SizeMeasurement::unavailable());
    EXPECT_THROW(json::Decoder::iso8601().read<SizeMeasurement>(base + R"("basis":"guessed"})"), json::DecodingError);
    // Entry 13 has no size after it, and the odd length is refused instead of the last entry being
    // dropped.
    EXPECT_THROW(json::Decoder::iso8601().read<SizeMeasurement>(
                     base + R"("basis":"measured","linkedFiles":{"device":1,"bytes":[12,8192,13]}})"),
                 json::DecodingError);
    // A valid basis is not enough, since the counts have no defaults when read.
    EXPECT_THROW(json::Decoder::iso8601().read<SizeMeasurement>(R"({"basis":"measured"})"), json::DecodingError);
}

TEST(SizeMeasurementValue, LinkedFilesHashIgnoresInsertionOrder) {
    SizeMeasurement::LinkedFiles one{1, {}};
    // Inserts 3 before 1, the reverse of the order used for two.
    one.bytes.emplace(3, 4);
    one.bytes.emplace(1, 2);
    const SizeMeasurement::LinkedFiles two{1, {{1, 2}, {3, 4}}};
    EXPECT_EQ(one, two);
    EXPECT_EQ(hashValue(one), hashValue(two));
    EXPECT_NE(hashValue(two), hashValue(SizeMeasurement::LinkedFiles{2, {{1, 2}, {3, 4}}}));
    EXPECT_NE(hashValue(two), hashValue(SizeMeasurement::LinkedFiles{1, {{1, 2}, {3, 4}}, {{{3, {1, 2}}}}}));
}

}  // namespace
}  // namespace qm
