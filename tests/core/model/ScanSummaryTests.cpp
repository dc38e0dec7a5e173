/*
 * Checks three layers of a scan's result: the status of one location, the coverage row that holds
 * it, and the summary that holds the rows. Statuses become short English lines with a key and
 * arguments, and all three layers are written to JSON and read back. A reason keeps its English
 * text on that trip but loses its key, so the round trips compared as whole values use reasons
 * made from plain text.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base/Hashing.h"
#include "core/model/Json.h"
#include "core/model/LocationCoverage.h"
#include "core/model/LocationStatus.h"
#include "core/model/ScanSummary.h"
#include "tests/core/model/JsonRoundTrip.h"

namespace qm {
namespace {

using A = LocalizedMessage::Argument;

using testing::readJson;
using testing::roundTrip;

TEST(LocationStatusSummary, MeasuredCasesChooseTheirWordsByOneAlone) {
    struct Case {
        LocationStatus status;
        const char* english;
        std::vector<A> arguments;
    };
    // The singular is used for exactly 1, so 0 takes the plural, and item and denied counts choose
    // separately. Sizes use decimal units: 1500 / 1000 gives 1.50 kB, while 999 stays in bytes.
    // The ≥ sign marks a partial size as a lower bound and belongs to the sentence, not to the
    // size argument.
    const Case cases[] = {
        {{LocationStatus::Scanned{1, ByteCount{1500}}},
         "Scanned · 1 item · 1.50 kB",
         {A::text("1"), A::text("1.50 kB")}},
        {{LocationStatus::Scanned{0, ByteCount{0}}}, "Scanned · 0 items · 0 bytes", {A::text("0"), A::text("0 bytes")}},
        {{LocationStatus::Scanned{1234, ByteCount{1}}},
         "Scanned · 1234 items · 1 byte",
         {A::text("1234"), A::text("1 byte")}},
        {{LocationStatus::Partial{1, ByteCount{999}, 1}},
         "Partially scanned · 1 item · ≥ 999 bytes · 1 location denied",
         {A::text("1"), A::text("999 bytes"), A::text("1")}},
        {{LocationStatus::Partial{2, ByteCount{2'500'000}, 0}},
         "Partially scanned · 2 items · ≥ 2.50 MB · 0 locations denied",
         {A::text("2"), A::text("2.50 MB"), A::text("0")}},
    };
    for (const auto& c : cases) {
        const auto summary = c.status.summary();
        EXPECT_EQ(summary.english, c.english);
        EXPECT_EQ(summary.arguments(), c.arguments) << c.english;
        EXPECT_EQ(summary.key, std::holds_alternative<LocationStatus::Scanned>(c.status.value)
                                   ? "core.scan.locationStatus.scanned"
                                   : "core.scan.locationStatus.partial");
    }
    // The static builders take a size that is already formatted, so the same wording can be had
    // without a LocationStatus.
    EXPECT_EQ(LocationStatus::scannedSummary(3, "1.00 kB").english, "Scanned · 3 items · 1.00 kB");
    EXPECT_EQ(LocationStatus::partialSummary(3, "1.00 kB", 2).english,
              "Partially scanned · 3 items · ≥ 1.00 kB · 2 locations denied");
}

TEST(LocationStatusSummary, UnmeasuredCases) {
    const auto access = LocationStatus{LocationStatus::AccessRequired{Permission::fullDiskAccess}}.summary();
    EXPECT_EQ(access.key, "core.scan.locationStatus.accessRequired");
    EXPECT_EQ(access.english, "Access required · Full Disk Access");
    // The permission's title is passed as a message argument, not as flat text; the reason below
    // is treated the same way.
    EXPECT_EQ(access.arguments(), std::vector{A::message(title(Permission::fullDiskAccess))});

    const LocalizedMessage reason("some.key", "Excluded in settings", {});
    const auto notScanned = LocationStatus{LocationStatus::NotScanned{reason}}.summary();
    EXPECT_EQ(notScanned.key, "core.scan.locationStatus.notScanned");
    EXPECT_EQ(notScanned.english, "Not scanned · Excluded in settings");
    EXPECT_EQ(notScanned.arguments(), std::vector{A::message(reason)});

    const auto notPresent = LocationStatus{LocationStatus::NotPresent{}}.summary();
    EXPECT_EQ(notPresent.key, "core.scan.locationStatus.notPresent");
    EXPECT_EQ(notPresent.english, "Not present");
    EXPECT_TRUE(notPresent.arguments().empty());
}

TEST(LocationStatusJson, CasesAndKeyRules) {
    const LocationStatus statuses[] = {
        {LocationStatus::Scanned{3, ByteCount{4096}}},
        {LocationStatus::Partial{3, ByteCount{4096}, 1}},
        {LocationStatus::NotScanned{"Excluded"}},
        {LocationStatus::AccessRequired{Permission::administrator}},
        {LocationStatus::NotPresent{}},
    };
    for (const auto& status : statuses) EXPECT_EQ(roundTrip(status), status) << status.summary().english;

    // The digest text puts bytes before items, although the status is built with the item count
    // first. A ByteCount is an object of its own, hence bytes inside bytes.
    EXPECT_EQ(json::Encoder::planDigest().text(statuses[0]), R"({"scanned":{"bytes":{"bytes":4096},"items":3}})");
    EXPECT_EQ(json::Encoder::planDigest().text(statuses[3]), R"({"accessRequired":{"_0":"administrator"}})");
    EXPECT_EQ(json::Encoder::planDigest().text(statuses[4]), R"({"notPresent":{}})");
    // Keys that name no case are not counted, so other is passed over.
    EXPECT_EQ(readJson<LocationStatus>(R"({"notPresent":{},"other":1})"), statuses[4]);
    // Exactly one known case key is needed: the first text has two, the second none, and x in the
    // third counts as none.
    for (const char* text : {R"({"notPresent":{},"scanned":{"items":1,"bytes":{"bytes":1}}})", "{}", R"({"x":{}})"}) {
        // Caught by hand because the error's wording is checked as well; ADD_FAILURE covers the
        // case where nothing is thrown.
        try {
            readJson<LocationStatus>(text);
            ADD_FAILURE() << text;
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.description(), "Invalid number of keys found, expected one.") << text;
        }
    }
    // A partial status without its denied count is refused; the count is not taken as zero.
    EXPECT_THROW(readJson<LocationStatus>(R"({"partial":{"items":1,"bytes":{"bytes":1}}})"), json::DecodingError);
}

TEST(LocationStatusJson, ReadReasonShowsItsEnglishText) {
    const LocationStatus status{LocationStatus::NotScanned{LocalizedMessage("some.key", "Excluded", {})}};
    const auto back = roundTrip(status);
    const auto& reason = std::get<LocationStatus::NotScanned>(back.value).reason;
    EXPECT_TRUE(reason.key.empty());
    EXPECT_EQ(back.summary().english, "Not scanned · Excluded");
}

// Labels are found by the exact path text, so a lower-case first letter or a trailing slash gives
// no label, and neither does the ordinary path.
TEST(LocationCoverageTest, LabelsMatchExactly) {
    const auto coverage = [](std::string path) {
        return LocationCoverage{std::move(path), "simulators", {LocationStatus::NotPresent{}}, 0};
    };
    EXPECT_EQ(coverage("Simulators").labelMessage()->key, "core.simulator.coverage.simulators");
    EXPECT_EQ(coverage("Simulator runtimes").labelMessage()->key, "core.simulator.coverage.runtimes");
    EXPECT_EQ(coverage("simulators").labelMessage(), std::nullopt);
    EXPECT_EQ(coverage("Simulators/").labelMessage(), std::nullopt);
    EXPECT_EQ(coverage("/Users/ann/Library").labelMessage(), std::nullopt);
}

TEST(LocationCoverageTest, JsonRequiresEveryKeyAndZeroDurationsHashAlike) {
    const LocationCoverage row{"/Users/ann", "trash", {LocationStatus::Scanned{2, ByteCount{10}}}, 0.25};
    EXPECT_EQ(roundTrip(row), row);
    // The duration key is missing from this text, and it has no default.
    EXPECT_THROW(readJson<LocationCoverage>(R"({"path":"/x","providerID":"trash","status":{"notPresent":{}}})"),
                 json::DecodingError);
    auto positive = row;
    positive.duration = 0.0;
    // 0.0 and -0.0 compare equal but differ in their bits, so a hash taken over the raw bits would
    // break the rule that equal values hash alike.
    auto negative = row;
    negative.duration = -0.0;
    EXPECT_EQ(positive, negative);
    EXPECT_EQ(hashValue(positive), hashValue(negative));
}

TEST(ScanSummaryTest, RoundTripAndOrder) {
    const LocationCoverage first{"/a", "trash", {LocationStatus::NotPresent{}}, 1};
    const LocationCoverage second{"Simulators", "simulators", {LocationStatus::NotScanned{"No tools"}}, 2};
    const ScanSummary summary{Timestamp(std::chrono::seconds(1'700'000'000)),
                              Timestamp(std::chrono::seconds(1'700'000'060)),
                              true,
                              {first, second},
                              12,
                              {{"docker", "Docker did not answer."}}};
    EXPECT_EQ(roundTrip(summary), summary);
    EXPECT_EQ(hashValue(roundTrip(summary)), hashValue(summary));
    // Times are written as ISO 8601 text in UTC, not as a number of seconds.
    EXPECT_EQ(json::encode(summary, json::Encoder::shared())["startedAt"], "2023-11-14T22:13:20Z");

    auto swapped = summary;
    // Coverage is an ordered list, so the same rows the other way round make a different summary.
    std::swap(swapped.coverage[0], swapped.coverage[1]);
    EXPECT_NE(swapped, summary);

    auto partial = json::encode(summary, json::Encoder::shared());
    // The failures key must be present; leaving it out does not mean that there were none.
    partial.erase("failures");
    EXPECT_THROW(readJson<ScanSummary>(partial.dump()), json::DecodingError);
}

}  // namespace
}  // namespace qm
