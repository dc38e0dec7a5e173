/*
 * Checks the result of looking through a folder or file before cleanup: the gaps that say what was
 * not seen, the inspection that collects them, the reviewed part taken from it, and the
 * preconditions for execution. A gap supplies a message and says whether the size is partial. An
 * inspection is complete without gaps, and clean when it also has a digest and found nothing
 * protected. The JSON tests fix the key names and the cases that reading must refuse.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base/Hashing.h"
#include "core/catalog/L.h"
#include "core/model/ContentDigest.h"
#include "core/model/ContentInspection.h"
#include "core/model/ExecutionPrecondition.h"
#include "core/model/Json.h"
#include "core/model/ReviewedContent.h"
#include "support/PinnedNumberFormat.h"
#include "tests/core/model/JsonRoundTrip.h"

namespace qm {
namespace {

using Gap = InspectionGap;

using testing::readJson;
using testing::roundTrip;

// Written out this is 2023-11-14T22:13:20Z, the text that the JSON test below expects.
const Timestamp someTime = Timestamp(std::chrono::seconds(1'700'000'000));

// The flags are the one thing that varies, so a test can turn the same file into one whose content
// is not on the disk.
FileIdentity fileIdentity(std::uint32_t flags) {
    return FileIdentity{.device = 1,
                        .inode = 9,
                        .size = 10,
                        .allocated = 4096,
                        .modificationTime = 5.5,
                        .linkCount = 1,
                        .flags = flags,
                        .uid = 501,
                        .gid = 20,
                        .mode = 0644,
                        .fileType = FileType::regular};
}

// Meets each condition for being clean, so a test can break one at a time. The digest is made up:
// what the cleanliness tests need is that it is not empty.
ContentInspection cleanInspection() {
    ContentInspection inspection;
    inspection.entryCount = 3;
    inspection.digest = "abc-3";
    inspection.inspectedAt = someTime;
    return inspection;
}

TEST(InspectionGapTest, MessagesOfEveryCase) {
    // Must stay in scope while the messages are built, because the expected text "20,000" depends
    // on how numbers are grouped.
    testing::PinnedNumberFormat pinned;
    struct Case {
        Gap gap;
        const char* key;
        const char* english;
        std::vector<LocalizedMessage::Argument> arguments;
    };
    using A = LocalizedMessage::Argument;
    // Counts of 1 and 3 share a key but differ in English, and 0 takes the plural. The entry
    // budget is grouped as 20,000 while the time budget stays 3600, so the numbers do not go
    // through one common format.
    const Case cases[] = {
        {{Gap::AccessDenied{1}}, "core.fs.gap.locationsUnreadable", "1 location could not be read", {A::text("1")}},
        {{Gap::AccessDenied{3}}, "core.fs.gap.locationsUnreadable", "3 locations could not be read", {A::text("3")}},
        {{Gap::EntryBudget{20000}},
         "core.fs.gap.entryBudget",
         "the quick scan stopped after 20,000 entries",
         {A::text("20,000")}},
        {{Gap::TimeBudget{3600}}, "core.fs.gap.timeBudget", "the quick scan stopped after 3600 s", {A::text("3600")}},
        {{Gap::DepthLimit{64}},
         "core.fs.gap.depthLimit",
         "folders deeper than 64 levels were not opened",
         {A::text("64")}},
        {{Gap::Stalled{30}}, "core.fs.gap.stalled", "the disk stopped responding for 30 s", {A::text("30")}},
        {{Gap::ExcludedLocation{"/Users/ann/Keep"}},
         "core.fs.gap.excludedLocation",
         "/Users/ann/Keep is excluded from scanning",
         {A::text("/Users/ann/Keep")}},
        {{Gap::CloudItems{1}}, "core.fs.gap.cloudItems", "1 item is stored in the cloud", {A::text("1")}},
        {{Gap::CloudItems{2}}, "core.fs.gap.cloudItems", "2 items are stored in the cloud", {A::text("2")}},
        {{Gap::OtherVolume{1}}, "core.fs.gap.otherVolume", "1 item is on another volume", {A::text("1")}},
        {{Gap::OtherVolume{0}}, "core.fs.gap.otherVolume", "0 items are on another volume", {A::text("0")}},
        {{Gap::Cancelled{}}, "core.fs.gap.cancelled", "the scan was cancelled", {}},
    };
    for (const auto& c : cases) {
        const auto message = c.gap.message();
        EXPECT_EQ(message.key, c.key);
        EXPECT_EQ(message.english, c.english);
        EXPECT_EQ(message.arguments(), c.arguments) << c.english;
    }
    // This case carries a finished message, which must come back unchanged and not wrapped in
    // another one.
    const auto reason = L::core::fs::unreadableFolderNotListed();
    EXPECT_EQ((Gap{Gap::Unreadable{reason}}.message()), reason);
}

TEST(InspectionGapTest, OnlyCloudAndOtherVolumeKeepTheSizeWhole) {
    // Items in the cloud or on another volume do not make the measured size partial. The remaining
    // cases mean that something which could belong to the size went uncounted. A new gap case has
    // to be placed in one of the two groups.
    EXPECT_FALSE((Gap{Gap::CloudItems{1}}.makesSizePartial()));
    EXPECT_FALSE((Gap{Gap::OtherVolume{1}}.makesSizePartial()));
    for (const Gap& gap :
         {Gap{Gap::AccessDenied{1}}, Gap{Gap::EntryBudget{1}}, Gap{Gap::TimeBudget{1}}, Gap{Gap::DepthLimit{1}},
          Gap{Gap::Stalled{1}}, Gap{Gap::ExcludedLocation{"/x"}}, Gap{Gap::Unreadable{"r"}}, Gap{Gap::Cancelled{}}}) {
        EXPECT_TRUE(gap.makesSizePartial()) << gap.message().english;
    }
}

TEST(InspectionGapTest, JsonFormOfTheCases) {
    // A value without a name is stored under "_0", a named one under its name such as "seconds",
    // and a case without values as an empty object.
    EXPECT_EQ(json::Encoder::planDigest().text(Gap{Gap::DepthLimit{5}}), R"({"depthLimit":{"_0":5}})");
    EXPECT_EQ(json::Encoder::planDigest().text(Gap{Gap::Cancelled{}}), R"({"cancelled":{}})");
    EXPECT_EQ(json::Encoder::planDigest().text(Gap{Gap::Unreadable{L::core::fs::unreadableFolderNotListed()}}),
              R"({"unreadable":{"_0":"a folder could not be listed"}})");
    EXPECT_EQ(json::Encoder::planDigest().text(Gap{Gap::TimeBudget{9}}), R"({"timeBudget":{"seconds":9}})");
    // Two cases at once and none at all are both refused with the same message, since exactly one
    // key must name the case.
    for (const char* text : {R"({"cancelled":{},"stalled":{"seconds":1}})", "{}"}) {
        try {
            readJson<Gap>(text);
            // Reached if reading did not throw. The explicit try block is there because the
            // error's text is checked as well as its type.
            ADD_FAILURE() << text;
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.description(), "Invalid number of keys found, expected one.");
        }
    }
    EXPECT_THROW(readJson<Gap>(R"({"accessDenied":{}})"), json::DecodingError);
}

TEST(ContentInspectionTest, SingleFile) {
    const auto local = ContentInspection::singleFile(fileIdentity(0), someTime);
    // The digest of a single file is that of one entry with an empty path, the file being the root
    // of its own inspection. The same digest must come out when it is calculated by hand.
    ContentDigest expected;
    expected.add("", fileIdentity(0));
    EXPECT_EQ(local.digest, expected.text());
    EXPECT_EQ(local.entryCount, 1);
    EXPECT_EQ(local.inspectedAt, someTime);
    EXPECT_EQ(local.role, ContentRole::generic);
    EXPECT_TRUE(local.isComplete());
    EXPECT_TRUE(local.isClean());

    // The file is still counted and digested, but a gap records that its content is in the cloud,
    // so the inspection is neither complete nor clean. The size of such a file is not partial,
    // which is a separate question.
    const auto datalessFile = ContentInspection::singleFile(fileIdentity(FileIdentity::datalessFlag), someTime);
    EXPECT_EQ(datalessFile.gaps, std::vector<Gap>{Gap{Gap::CloudItems{1}}});
    EXPECT_EQ(datalessFile.entryCount, 1);
    EXPECT_FALSE(datalessFile.digest.empty());
    EXPECT_FALSE(datalessFile.isComplete());
    EXPECT_FALSE(datalessFile.isClean());
}

TEST(ContentInspectionTest, Cleanliness) {
    auto withReview = cleanInspection();
    // Findings to review do not stand in the way of a clean result, unlike a single protected
    // finding below.
    withReview.reviewCount = 2;
    withReview.reviewExamples = {{"/a/x.zip", "ARCHIVE-uninspected", "Review it."}};
    EXPECT_TRUE(withReview.isClean());

    auto withProtected = cleanInspection();
    withProtected.protectedCount = 1;
    EXPECT_FALSE(withProtected.isClean());

    auto withGaps = cleanInspection();
    withGaps.gaps = {Gap{Gap::Cancelled{}}};
    withGaps.digest.clear();
    EXPECT_FALSE(withGaps.isClean());

    auto withoutDigest = cleanInspection();
    // Without a digest the inspection is still complete, as completeness looks at the gaps. It is
    // not clean, though, because there is nothing to compare the content with later.
    withoutDigest.digest.clear();
    EXPECT_TRUE(withoutDigest.isComplete());
    EXPECT_FALSE(withoutDigest.isClean());
}

TEST(ContentInspectionTest, GapSummary) {
    auto inspection = cleanInspection();
    EXPECT_EQ(inspection.gapSummary(), "");
    // The messages are joined with "; " in the order in which the gaps are stored. Without gaps
    // the summary is empty, with no separator left over.
    inspection.gaps = {Gap{Gap::Cancelled{}}, Gap{Gap::CloudItems{2}}};
    EXPECT_EQ(inspection.gapSummary(), "the scan was cancelled; 2 items are stored in the cloud");
}

TEST(ContentInspectionTest, JsonRoundTripAndRequiredKeys) {
    auto inspection = cleanInspection();
    // Two gaps with different forms of value, and below it other lists with entries, so that the
    // round trip does not pass merely because they are empty.
    inspection.gaps = {Gap{Gap::ExcludedLocation{"/x"}}, Gap{Gap::AccessDenied{4}}};
    inspection.protectedCount = 7;
    inspection.protectedExamples = {{"/a/b", "MP-1", "Kept."}};
    inspection.reviewCount = 1;
    inspection.reviewExamples = {{"/a/c", "MP-2", "Look first."}};
    inspection.role = ContentRole::pluginBundle;
    inspection.exemptions = {ProtectionCategory::audioPlugins, ProtectionCategory::video};

    const auto back = roundTrip(inspection);
    EXPECT_EQ(back, inspection);
    EXPECT_EQ(hashValue(back), hashValue(inspection));

    const auto object = json::encode(inspection, json::Encoder::shared());
    // Ten keys are written, and the loop below shows that reading needs them all. Adding a field
    // to the inspection changes this number and makes older texts without it unreadable, unless it
    // is read as optional.
    EXPECT_EQ(object.size(), 10u);
    EXPECT_EQ(object["role"], "pluginBundle");
    EXPECT_EQ(object["inspectedAt"], "2023-11-14T22:13:20Z");
    EXPECT_EQ(object["exemptions"], json::Value::parse(R"(["audioPlugins","video"])"));
    for (const auto& [key, value] : object.items()) {
        auto partial = object;
        partial.erase(key);
        EXPECT_THROW(readJson<ContentInspection>(partial.dump()), json::DecodingError) << key;
    }
}

TEST(ReviewedContentTest, TakesTheReviewedPartOfAnInspection) {
    auto inspection = cleanInspection();
    inspection.role = ContentRole::buildOutput;
    inspection.exemptions = {ProtectionCategory::developmentResources};
    // Carries over digest, entry count, time, role and exemptions. Gaps and findings stay behind,
    // so a check for cleanliness has to be made on the inspection itself.
    const auto reviewed = ReviewedContent::fromInspection(inspection);
    EXPECT_EQ(
        reviewed,
        (ReviewedContent{"abc-3", 3, someTime, ContentRole::buildOutput, {ProtectionCategory::developmentResources}}));
    EXPECT_EQ(roundTrip(reviewed), reviewed);
    EXPECT_EQ(json::encode(reviewed, json::Encoder::shared()).size(), 5u);
}

TEST(ExecutionPreconditionTest, JsonForm) {
    const ExecutionPrecondition clips{
        ExecutionPrecondition::FinalCutClipOriginals{"/L/E/Transcoded", "/L/E/Original Media", "/L"}};
    const ExecutionPrecondition library{ExecutionPrecondition::FinalCutLibraryOriginals{"/L", "/L/E/Original Media"}};
    EXPECT_EQ(roundTrip(clips), clips);
    EXPECT_EQ(roundTrip(library), library);
    // The identity names four of its fields, the others keep their defaults, and the round trip
    // must preserve both kinds.
    const ExecutionPrecondition entries{ExecutionPrecondition::EntriesUnchanged{
        {{"/P/package.json", FileIdentity{.device = 1, .inode = 2, .size = 3, .modificationTime = 4.5}}}}};
    EXPECT_EQ(roundTrip(entries), entries);
    // The two hold different cases with overlapping paths, and their hashes are expected to
    // differ.
    EXPECT_NE(std::hash<ExecutionPrecondition>{}(clips), std::hash<ExecutionPrecondition>{}(library));
    // The plain encoder writes a slash as "\/", so the text is compared with the escapes in place.
    // The keys come out in alphabetical order, although the library path is given first above.
    EXPECT_EQ(json::Encoder::plain().serialize(json::encode(library, json::Encoder::plain())),
              R"({"finalCutLibraryOriginals":{"eventOriginalsFolder":"\/L\/E\/Original Media","libraryPath":"\/L"}})");
    // As with the gaps, one object may not name two cases.
    EXPECT_THROW(readJson<ExecutionPrecondition>(R"({"finalCutClipOriginals":{},"finalCutLibraryOriginals":{}})"),
                 json::DecodingError);
}

}  // namespace
}  // namespace qm
