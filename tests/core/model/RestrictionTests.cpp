/*
 * Covers how a restriction turns into a sentence, whether it counts as blocking, and how it passes
 * through JSON. A restriction wraps a variant, and message() either builds a sentence from the
 * payload or hands back the message the payload carries. Writing keeps a message's English text
 * but not its key. That makes the incomplete-inspection case the delicate one: its reason may
 * already be a finished sentence, and this must still be settled correctly after a read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/model/Restriction.h"
#include "tests/core/model/JsonRoundTrip.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;
using testing::compactJson;
using testing::readJson;
using testing::roundTrip;

// Has a catalog key, and its English text is "2 items are stored in the cloud", which expected
// sentences below embed.
const LocalizedMessage keyedReason = L::core::fs::gapCloudItems(2);

struct MessageRow {
    Restriction restriction;
    LocalizedMessage expected;
};

TEST(RestrictionMessage, SaysWhatHoldsTheCandidateBack) {
    const LocalizedMessage quit("core.test.quit", "Quit Xcode first.", {});
    const LocalizedMessage detail = LocalizedMessage::verbatim("a.sqlite");
    // Counts are tried at 0, 1 and 2 because the wording turns on exactly one: 1 gives "1 item",
    // while 0 and 2 give "items". The pid is passed as text, so -3 is shown as it stands. Full
    // disk access and administrator have keys of their own; the other three permissions here give
    // a verbatim sentence without one.
    const std::vector<MessageRow> rows{
        {{Restriction::RunningProcess{"Xcode", 42, quit}},
         {"core.model.restriction.runningProcess",
          "Xcode is running (pid 42). Quit Xcode first.",
          {Argument::text("Xcode"), Argument::text("42"), Argument::message(quit)}}},
        {{Restriction::RunningProcess{"tool", -3, detail}},
         {"core.model.restriction.runningProcess",
          "tool is running (pid -3). a.sqlite",
          {Argument::text("tool"), Argument::text("-3"), Argument::message(detail)}}},
        {{Restriction::RunningApplication{"com.example.mail", "Mail"}},
         {"core.model.restriction.runningApplication",
          "Mail is running. You will be asked to quit it first.",
          {Argument::text("Mail")}}},
        {{Restriction::BootedSimulator{"UDID-1"}},
         {"core.model.restriction.bootedSimulator",
          "Simulator UDID-1 is booted. Shut it down first.",
          {Argument::text("UDID-1")}}},
        {{Restriction::CloudPlaceholder{}},
         {"core.model.restriction.cloudPlaceholder",
          "Stored in the cloud, not on this Mac. It will not be downloaded or hashed.",
          {}}},
        {{Restriction::ContainsProtectedItems{1}},
         {"core.model.restriction.containsProtectedItems",
          "Contains 1 protected item; cannot be removed as a whole.",
          {Argument::text("1")}}},
        {{Restriction::ContainsProtectedItems{0}},
         {"core.model.restriction.containsProtectedItems",
          "Contains 0 protected items; cannot be removed as a whole.",
          {Argument::text("0")}}},
        {{Restriction::ContainsItemsToReview{1, detail}},
         {"core.model.restriction.containsItemsToReview",
          "Contains 1 item to review before removing (a.sqlite).",
          {Argument::text("1"), Argument::message(detail)}}},
        {{Restriction::ContainsItemsToReview{0, detail}},
         {"core.model.restriction.containsItemsToReview",
          "Contains 0 items to review before removing (a.sqlite).",
          {Argument::text("0"), Argument::message(detail)}}},
        {{Restriction::ContainsItemsToReview{2, detail}},
         {"core.model.restriction.containsItemsToReview",
          "Contains 2 items to review before removing (a.sqlite).",
          {Argument::text("2"), Argument::message(detail)}}},
        {{Restriction::Excluded{keyedReason}},
         {"core.model.restriction.excluded",
          "Excluded \u2014 2 items are stored in the cloud",
          {Argument::message(keyedReason)}}},
        {{Restriction::InspectionIncomplete{keyedReason}},
         {"core.model.restriction.inspectionIncomplete",
          "Not everything inside was inspected (2 items are stored in the cloud), so it cannot be removed as a whole.",
          {Argument::message(keyedReason)}}},
        {{Restriction::InspectionIncomplete{LocalizedMessage::verbatim("the disk went away")}},
         {"core.model.restriction.inspectionIncomplete",
          "Not everything inside was inspected (the disk went away), so it cannot be removed as a whole.",
          {Argument::message(LocalizedMessage::verbatim("the disk went away"))}}},
        {{Restriction::AccessRequired{Permission::fullDiskAccess}},
         {"core.model.restriction.accessRequired.fullDiskAccess",
          "Full Disk Access is required to inspect this item.",
          {}}},
        {{Restriction::AccessRequired{Permission::administrator}},
         {"core.model.restriction.accessRequired.administrator",
          "Administrator access is required to inspect this item.",
          {}}},
        {{Restriction::AccessRequired{Permission::dockerRunning}},
         LocalizedMessage::verbatim("Docker must be running is required to inspect this item.")},
        {{Restriction::AccessRequired{Permission::developerTools}},
         LocalizedMessage::verbatim("Xcode command line tools is required to inspect this item.")},
        {{Restriction::AccessRequired{Permission::none}},
         LocalizedMessage::verbatim("None is required to inspect this item.")},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.restriction.message(), row.expected) << row.expected.english;
    }
}

// These six cases add no words of their own, so the caller gets the carried reason itself and not
// a sentence about it.
TEST(RestrictionMessage, CasesCarryingAMessageReturnItUnchanged) {
    const LocalizedMessage carried = keyedReason;
    const std::vector<Restriction> restrictions{
        {Restriction::Dependency{carried}},       {Restriction::PendingUpdate{carried}},
        {Restriction::OriginalsMissing{carried}}, {Restriction::OwnershipUnverified{carried}},
        {Restriction::ManualReview{carried}},     {Restriction::NotDeletableHere{carried}},
    };
    for (const auto& restriction : restrictions) {
        EXPECT_EQ(restriction.message(), carried);
    }
}

// Two applications share the name Mail but differ in identifier, so equal messages mean the
// identifier stays out of the message altogether.
TEST(RestrictionMessage, TheApplicationsBundleIdentifierIsNotShown) {
    EXPECT_EQ((Restriction{Restriction::RunningApplication{"com.a", "Mail"}}).message(),
              (Restriction{Restriction::RunningApplication{"com.b", "Mail"}}).message());
}

// Builds the three reinspection messages that already read as complete sentences, two of them with
// a detail filled in. The vector is made anew per call, so a caller may append to it.
std::vector<LocalizedMessage> reinspectionFailures() {
    return {
        L::core::provider::reinspectHelperFailed(),
        L::core::provider::reinspectHelperFailedWithReason(LocalizedMessage::verbatim("no reply")),
        L::core::provider::reinspectInspectFailedWithError("Permission denied"),
    };
}

TEST(RestrictionMessage, ReinspectionFailuresAreShownWithoutWrappingThemAgain) {
    // Fixes the key set in full. An incomplete-inspection reason with one of these keys passes
    // through message() as it is, so adding or dropping a key changes the text people read.
    EXPECT_EQ(Restriction::alreadyWrappedKeys(),
              (std::set<std::string, std::less<>>{"core.provider.reinspect.helperFailed",
                                                  "core.provider.reinspect.helperFailedWithReason",
                                                  "core.provider.reinspect.inspectFailedWithError"}));
    for (const auto& reason : reinspectionFailures()) {
        EXPECT_EQ((Restriction{Restriction::InspectionIncomplete{reason}}).message(), reason);
    }
}

// Plan items and reports write restrictions and read them back; the reason then has lost its
// key, yet the restriction must still read as it did when it was written.
TEST(RestrictionMessage, ARestrictionReadBackShowsTheTextItWasWrittenWith) {
    // Mixes both kinds: the three failures stand unwrapped, while the two added reasons get the
    // wrapper. After a read none of the five has a key, so the key set alone can no longer tell
    // them apart.
    std::vector<LocalizedMessage> reasons = reinspectionFailures();
    reasons.push_back(keyedReason);
    reasons.push_back(LocalizedMessage::verbatim("the disk went away"));
    for (const auto& reason : reasons) {
        const Restriction written{Restriction::InspectionIncomplete{reason}};
        const Restriction readBack = roundTrip(written);
        // Shows that the read really dropped the key; otherwise the text check after it could pass
        // on the strength of the key alone.
        EXPECT_TRUE(std::get<Restriction::InspectionIncomplete>(readBack.value).reason.isVerbatim());
        EXPECT_EQ(readBack.message().english, written.message().english);
        // Guards against the sentence being wrapped once more with each save.
        EXPECT_EQ(roundTrip(readBack).message().english, written.message().english) << "a second round trip";
    }
}

TEST(RestrictionMessage, OnlyAWholeSentenceCountsAsAlreadyWrapped) {
    // The texts are fragments of the wrapper: its opening with and without the bracket, and its
    // ending. Each must still be wrapped like a plain reason, so testing for the start alone or
    // the end alone would not do.
    for (const std::string text : {"Not everything inside was inspected (", "Not everything inside was inspected",
                                   "), so it cannot be removed as a whole."}) {
        EXPECT_EQ((Restriction{Restriction::InspectionIncomplete{LocalizedMessage::verbatim(text)}}).message().key,
                  "core.model.restriction.inspectionIncomplete")
            << text;
    }
}

// isBlocking() is false for a running process, a running application, a pending update and
// contained items to review. Even a zero count of protected items or Permission::none leaves its
// case blocking.
TEST(Restriction, OnlyTheFourSoftCasesLeaveSelectionOpen) {
    const LocalizedMessage m = LocalizedMessage::verbatim("m");
    const std::vector<std::pair<Restriction, bool>> rows{
        {{Restriction::RunningProcess{"p", 1, m}}, false},
        {{Restriction::RunningApplication{"b", "n"}}, false},
        {{Restriction::Dependency{m}}, true},
        {{Restriction::BootedSimulator{"u"}}, true},
        {{Restriction::PendingUpdate{m}}, false},
        {{Restriction::CloudPlaceholder{}}, true},
        {{Restriction::ContainsProtectedItems{0}}, true},
        {{Restriction::AccessRequired{Permission::none}}, true},
        {{Restriction::OriginalsMissing{m}}, true},
        {{Restriction::OwnershipUnverified{m}}, true},
        {{Restriction::ManualReview{m}}, true},
        {{Restriction::NotDeletableHere{m}}, true},
        {{Restriction::InspectionIncomplete{m}}, true},
        {{Restriction::ContainsItemsToReview{0, m}}, false},
        {{Restriction::Excluded{m}}, true},
    };
    // Compares the row count with the number of variant alternatives, so a newly added case fails
    // here until it is given a row.
    ASSERT_EQ(rows.size(), std::variant_size_v<decltype(Restriction::value)>);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        // Row position doubles as the variant index. This catches swapped rows or a reordered
        // variant and, with the size check, shows that no case is listed twice or left out.
        EXPECT_EQ(rows[index].first.value.index(), index) << "rows in case order";
        EXPECT_EQ(rows[index].first.isBlocking(), rows[index].second) << index;
    }
}

// The stored form is one key named after the case, over an object with its payload. Named fields
// keep their names, a single unnamed payload sits under _0, and a case without payload gets an
// empty object.
TEST(Restriction, IsWrittenAsItsCaseOverItsPayload) {
    const LocalizedMessage action("core.test.quit", "Quit it.", {});
    const std::vector<std::pair<Restriction, std::string>> rows{
        {{Restriction::RunningProcess{"Xcode", 42, action}},
         R"({"runningProcess":{"action":"Quit it.","name":"Xcode","pid":42}})"},
        {{Restriction::RunningApplication{"com.a", "A"}}, R"({"runningApplication":{"bundleID":"com.a","name":"A"}})"},
        {{Restriction::Dependency{action}}, R"({"dependency":{"_0":"Quit it."}})"},
        {{Restriction::CloudPlaceholder{}}, R"({"cloudPlaceholder":{}})"},
        {{Restriction::ContainsProtectedItems{3}}, R"({"containsProtectedItems":{"count":3}})"},
        {{Restriction::AccessRequired{Permission::fullDiskAccess}}, R"({"accessRequired":{"_0":"fullDiskAccess"}})"},
        {{Restriction::ContainsItemsToReview{2, action}},
         R"({"containsItemsToReview":{"count":2,"detail":"Quit it."}})"},
        {{Restriction::Excluded{action}}, R"({"excluded":{"_0":"Quit it."}})"},
    };
    for (const auto& [restriction, text] : rows) {
        EXPECT_EQ(compactJson(restriction), text);
        const auto readBack = readJson<Restriction>(text);
        EXPECT_EQ(readBack.value.index(), restriction.value.index());
        // Writing the read value again must give the same text, a comparison that works even
        // though the message has lost its key on the way.
        EXPECT_EQ(compactJson(readBack), text);
    }
    // Surplus fields inside the case's object are ignored, even though this case has no payload.
    EXPECT_EQ(readJson<Restriction>(R"({"cloudPlaceholder": {"extra": 1}})"),
              (Restriction{Restriction::CloudPlaceholder{}}));
    // Permission names are matched with their exact capitals, so a leading F is refused.
    EXPECT_ANY_THROW(readJson<Restriction>(R"({"accessRequired": {"_0": "FullDiskAccess"}})"));
    // 2147483648 is one past the largest signed 32-bit value; it must be refused and not wrap
    // round to a negative pid.
    EXPECT_ANY_THROW(readJson<Restriction>(R"({"runningProcess": {"name": "x", "pid": 2147483648, "action": "a"}})"));
}

// Both values hold the same case, so only the payload can make them differ. Equal restrictions
// built separately must also hash alike, as hashed containers require.
TEST(Restriction, EqualityComparesThePayload) {
    const Restriction first{Restriction::Excluded{LocalizedMessage::verbatim("one")}};
    const Restriction second{Restriction::Excluded{LocalizedMessage::verbatim("two")}};
    EXPECT_NE(first, second);
    EXPECT_EQ(first, (Restriction{Restriction::Excluded{LocalizedMessage::verbatim("one")}}));
    EXPECT_EQ(std::hash<Restriction>{}(first),
              std::hash<Restriction>{}(Restriction{Restriction::Excluded{LocalizedMessage::verbatim("one")}}));
}

}  // namespace
}  // namespace qm
