#include <gtest/gtest.h>

#include "core/catalog/L.h"
#include "tests/core/catalog/ExpectedEntry.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;

using testing::expectEntries;

TEST(ModelCatalog, TitlesOfModelValuesAreStatic) {
    expectEntries({
        {L::core::model::itemClassProtected(), "core.model.itemClass.protected", "Protected", {}},
        {L::core::model::itemClassPersonalData(), "core.model.itemClass.personalData", "Personal / backup", {}},
        {L::core::model::priorityReviewFirst(), "core.model.priority.reviewFirst", "1 — review first", {}},
        {L::core::model::permissionNone(), "core.model.permission.none", "None", {}},
        {L::core::model::deletionMethodPrivilegedDelete(), "core.model.deletionMethod.privilegedDelete",
         "Delete permanently (administrator)", {}},
        {L::core::model::protectionCategoryUserExclusion(), "core.model.protectionCategory.userExclusion",
         "Always keep (your choice)", {}},
        {L::core::model::restrictionAccessRequiredFullDiskAccess(),
         "core.model.restriction.accessRequired.fullDiskAccess", "Full Disk Access is required to inspect this item.",
         {}},
        {L::core::model::recreatabilityUnknown(), "core.model.recreatability.unknown", "Unknown.", {}},
    });
    EXPECT_EQ(L::core::model::itemClassRecreatable(), L::core::model::itemClassRecreatable());
}

TEST(ModelCatalog, RestrictionsKeepNestedMessagesWhole) {
    const auto action = LocalizedMessage::verbatim("Stop it first.");
    const auto gaps = L::core::fs::gapCloudItems(2);
    expectEntries({
        {L::core::model::restrictionRunningProcess("node", std::int32_t{4242}, action),
         "core.model.restriction.runningProcess", "node is running (pid 4242). Stop it first.",
         {Argument::text("node"), Argument::text("4242"), Argument::message(action)}},
        {L::core::model::restrictionInspectionIncomplete(gaps), "core.model.restriction.inspectionIncomplete",
         "Not everything inside was inspected (2 items are stored in the cloud), so it cannot be removed as a whole.",
         {Argument::message(gaps)}},
        {L::core::model::restrictionExcluded(LocalizedMessage::verbatim("kept by you")),
         "core.model.restriction.excluded", "Excluded — kept by you",
         {Argument::message(LocalizedMessage::verbatim("kept by you"))}},
        {L::core::model::restrictionBootedSimulator(""), "core.model.restriction.bootedSimulator",
         "Simulator  is booted. Shut it down first.", {Argument::text("")}},
        {L::core::model::sizeLowerBound("2 MB"), "core.model.size.lowerBound", "≥ 2 MB", {Argument::text("2 MB")}},
    });
}

TEST(ModelCatalog, CountedRestrictionsAndSizesStoreTheCountInEveryForm) {
    const auto examples = LocalizedMessage::verbatim("notes.txt");
    expectEntries({
        {L::core::model::restrictionContainsItemsToReview(1, examples), "core.model.restriction.containsItemsToReview",
         "Contains 1 item to review before removing (notes.txt).", {Argument::text("1"), Argument::message(examples)}},
        {L::core::model::restrictionContainsItemsToReview(0, examples), "core.model.restriction.containsItemsToReview",
         "Contains 0 items to review before removing (notes.txt).", {Argument::text("0"), Argument::message(examples)}},
        {L::core::model::restrictionContainsProtectedItems(1), "core.model.restriction.containsProtectedItems",
         "Contains 1 protected item; cannot be removed as a whole.", {Argument::text("1")}},
        {L::core::model::restrictionContainsProtectedItems(-2), "core.model.restriction.containsProtectedItems",
         "Contains -2 protected items; cannot be removed as a whole.", {Argument::text("-2")}},
        {L::core::model::sizeBytes(1), "core.model.size.bytes", "1 byte", {Argument::text("1")}},
        {L::core::model::sizeBytes(0), "core.model.size.bytes", "0 bytes", {Argument::text("0")}},
        {L::core::model::sizeBytes(1500), "core.model.size.bytes", "1500 bytes", {Argument::text("1500")}},
    });
}

}  // namespace
}  // namespace qm
