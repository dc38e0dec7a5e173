/*
 * Checks the wording that inspectionGapMessages gives for a list of inspection gaps. A table runs
 * one gap at a time and compares key, English text and arguments. A second test covers a list of
 * several gaps, which becomes one joined message, and a gap that already carries its own message.
 */
#include <gtest/gtest.h>

#include "core/model/InspectionGapMessages.h"
#include "support/PinnedNumberFormat.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;

TEST(InspectionGapMessagesTest, EachGapHasItsOwnText) {
    // Set up before the first message is made, because the expected "400,000" depends on how
    // numbers are grouped.
    const testing::PinnedNumberFormat pinned;
    struct Case {
        InspectionGap gap;
        const char* key;
        const char* english;
        std::vector<Argument> arguments;
    };
    // Singular and plural share one key and differ only in the English text: a count of 1 gives "1
    // location", while 0 takes the plural "0 locations". Numbers are expected as text arguments
    // that are already formatted, so 400'000 arrives as "400,000".
    const std::vector<Case> cases{
        {{InspectionGap::AccessDenied{1}},
         "core.fs.gap.locationsUnreadable",
         "1 location could not be read",
         {Argument::text("1")}},
        {{InspectionGap::AccessDenied{0}},
         "core.fs.gap.locationsUnreadable",
         "0 locations could not be read",
         {Argument::text("0")}},
        {{InspectionGap::EntryBudget{400'000}},
         "core.fs.gap.entryBudget",
         "the quick scan stopped after 400,000 entries",
         {Argument::text("400,000")}},
        {{InspectionGap::TimeBudget{45}},
         "core.fs.gap.timeBudget",
         "the quick scan stopped after 45 s",
         {Argument::text("45")}},
        {{InspectionGap::DepthLimit{3}},
         "core.fs.gap.depthLimit",
         "folders deeper than 3 levels were not opened",
         {Argument::text("3")}},
        {{InspectionGap::Stalled{20}},
         "core.fs.gap.stalled",
         "the disk stopped responding for 20 s",
         {Argument::text("20")}},
        {{InspectionGap::ExcludedLocation{"/x/y"}},
         "core.fs.gap.excludedLocation",
         "/x/y is excluded from scanning",
         {Argument::text("/x/y")}},
        {{InspectionGap::CloudItems{1}},
         "core.fs.gap.cloudItems",
         "1 item is stored in the cloud",
         {Argument::text("1")}},
        {{InspectionGap::OtherVolume{2}},
         "core.fs.gap.otherVolume",
         "2 items are on another volume",
         {Argument::text("2")}},
        {{InspectionGap::Cancelled{}}, "core.fs.gap.cancelled", "the scan was cancelled", {}},
    };
    for (const auto& entry : cases) {
        // A list of one gap yields that gap's message itself, with its own key and not the
        // "@joined" one.
        const auto message = inspectionGapMessages({entry.gap});
        EXPECT_EQ(message.key, entry.key) << entry.english;
        EXPECT_EQ(message.english, entry.english);
        EXPECT_EQ(message.arguments(), entry.arguments) << entry.english;
    }
}

TEST(InspectionGapMessagesTest, SeveralGapsAreJoinedAndOwnReasonsKept) {
    // Parts follow the order of the list and are separated by "; ". The joined result has the key
    // "@joined" because no single key fits it.
    const auto joined = inspectionGapMessages({{InspectionGap::CloudItems{3}}, {InspectionGap::Cancelled{}}});
    EXPECT_EQ(joined.key, "@joined");
    EXPECT_EQ(joined.english, "3 items are stored in the cloud; the scan was cancelled");
    const LocalizedMessage own("some.key", "could not read it", {});
    // A message that comes with the gap is passed through whole, key included, and gets no
    // wrapper.
    EXPECT_EQ(inspectionGapMessages({{InspectionGap::Unreadable{own}}}), own);
}

}  // namespace
}  // namespace qm
