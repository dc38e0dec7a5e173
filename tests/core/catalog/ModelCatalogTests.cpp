/*
 * Compares the messages for model values, such as titles, restrictions and sizes, and for project,
 * protection, provider and scan texts with their expected key, English and arguments. Rows go
 * through expectEntries, which checks the three parts separately. Messages that are inserted into
 * others are built first and reused in the expectation, so that a row checks both the inserted
 * English and that the nested message survived whole. The counted tests pin which number picks
 * which word.
 */
#include <gtest/gtest.h>

#include "core/catalog/L.h"
#include "tests/core/catalog/ExpectedEntry.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;

using testing::expectEntries;

// These titles take no input, so key and wording are fixed and the argument list must be empty.
// Characters such as the long dash in "1 — review first" are part of the text and compared
// exactly.
TEST(ModelCatalog, TitlesOfModelValuesAreStatic) {
    expectEntries({
        {L::core::model::itemClassProtected(), "core.model.itemClass.protected", "Protected", {}},
        {L::core::model::itemClassPersonalData(), "core.model.itemClass.personalData", "Personal / backup", {}},
        {L::core::model::priorityReviewFirst(), "core.model.priority.reviewFirst", "1 — review first", {}},
        {L::core::model::permissionNone(), "core.model.permission.none", "None", {}},
        {L::core::model::deletionMethodPrivilegedDelete(),
         "core.model.deletionMethod.privilegedDelete",
         "Delete permanently (administrator)",
         {}},
        {L::core::model::protectionCategoryUserExclusion(),
         "core.model.protectionCategory.userExclusion",
         "Always keep (your choice)",
         {}},
        {L::core::model::restrictionAccessRequiredFullDiskAccess(),
         "core.model.restriction.accessRequired.fullDiskAccess",
         "Full Disk Access is required to inspect this item.",
         {}},
        {L::core::model::recreatabilityUnknown(), "core.model.recreatability.unknown", "Unknown.", {}},
    });
    // Separate calls must give equal messages, so code may compare a title with a fresh call
    // instead of keeping one.
    EXPECT_EQ(L::core::model::itemClassRecreatable(), L::core::model::itemClassRecreatable());
}

// A nested message appears twice in the result: its English is inserted into the outer text, and
// the message itself, with its own key and arguments, is stored as an argument.
TEST(ModelCatalog, RestrictionsKeepNestedMessagesWhole) {
    // A full sentence, because the outer text adds no full stop after it: "node is running (pid
    // 4242)." is followed by this text as it stands.
    const auto action = LocalizedMessage::verbatim("Stop it first.");
    // The count 2 belongs to this inner message. The outer restriction stores one argument, the
    // message, and does not repeat the number beside it.
    const auto gaps = L::core::fs::gapCloudItems(2);
    // Values are inserted without any tidying. An empty simulator name leaves the spaces on both
    // sides of it in the English and is stored as an empty text argument, and the pid 4242 is
    // written without digit grouping.
    expectEntries({
        {L::core::model::restrictionRunningProcess("node", std::int32_t{4242}, action),
         "core.model.restriction.runningProcess",
         "node is running (pid 4242). Stop it first.",
         {Argument::text("node"), Argument::text("4242"), Argument::message(action)}},
        {L::core::model::restrictionInspectionIncomplete(gaps),
         "core.model.restriction.inspectionIncomplete",
         "Not everything inside was inspected (2 items are stored in the cloud), so it cannot be removed as a whole.",
         {Argument::message(gaps)}},
        {L::core::model::restrictionExcluded(LocalizedMessage::verbatim("kept by you")),
         "core.model.restriction.excluded",
         "Excluded — kept by you",
         {Argument::message(LocalizedMessage::verbatim("kept by you"))}},
        {L::core::model::restrictionBootedSimulator(""),
         "core.model.restriction.bootedSimulator",
         "Simulator  is booted. Shut it down first.",
         {Argument::text("")}},
        {L::core::model::sizeLowerBound("2 MB"), "core.model.size.lowerBound", "≥ 2 MB", {Argument::text("2 MB")}},
    });
}

// All forms of an entry share one key and keep the count in the same argument position, so the
// singular has the same argument list shape as the plural.
TEST(ModelCatalog, CountedRestrictionsAndSizesStoreTheCountInEveryForm) {
    // The examples are inserted as they are and do not affect the noun: the same single name
    // appears with a count of 1 and of 0.
    const auto examples = LocalizedMessage::verbatim("notes.txt");
    // The singular is chosen by equality with 1. Zero and -2 therefore read "0 items" and "-2
    // protected items", and the sign is kept in both the text and the argument. For sizes, 1500
    // stays "1500 bytes", neither grouped nor turned into a larger unit.
    expectEntries({
        {L::core::model::restrictionContainsItemsToReview(1, examples),
         "core.model.restriction.containsItemsToReview",
         "Contains 1 item to review before removing (notes.txt).",
         {Argument::text("1"), Argument::message(examples)}},
        {L::core::model::restrictionContainsItemsToReview(0, examples),
         "core.model.restriction.containsItemsToReview",
         "Contains 0 items to review before removing (notes.txt).",
         {Argument::text("0"), Argument::message(examples)}},
        {L::core::model::restrictionContainsProtectedItems(1),
         "core.model.restriction.containsProtectedItems",
         "Contains 1 protected item; cannot be removed as a whole.",
         {Argument::text("1")}},
        {L::core::model::restrictionContainsProtectedItems(-2),
         "core.model.restriction.containsProtectedItems",
         "Contains -2 protected items; cannot be removed as a whole.",
         {Argument::text("-2")}},
        {L::core::model::sizeBytes(1), "core.model.size.bytes", "1 byte", {Argument::text("1")}},
        {L::core::model::sizeBytes(0), "core.model.size.bytes", "0 bytes", {Argument::text("0")}},
        {L::core::model::sizeBytes(1500), "core.model.size.bytes", "1500 bytes", {Argument::text("1500")}},
    });
}

// Covers the wording that entries add around their values, which is not part of the stored
// argument: the dot in ".json", the brackets in "(pid 77)" and the prefix in "Always keep: tour
// backup". Where a text takes two values, they are stored in the order they are passed.
TEST(ModelCatalog, SourceTextsInsertTheirArguments) {
    // A static entry can itself be an argument. Its English is shown after the separator in the
    // access-required status, and the message is stored with its key rather than as the text "Full
    // Disk Access".
    const auto permission = L::core::model::permissionFullDiskAccess();
    // The helper failure row has brackets inside brackets: the reason "timed out" stands in a pair
    // of its own within the outer explanation. Only the reason is variable, so it is the one
    // stored argument.
    expectEntries({
        {L::core::project::sourceTitle(), "core.project.source.title", "Project environments", {}},
        {L::core::project::buildOutputRecreate(),
         "core.project.buildOutput.recreate",
         "Yes — rebuilt by the next build (may take a while).",
         {}},
        {L::core::project::markerWrittenBy(".coverage", "coverage.py"),
         "core.project.marker.writtenBy",
         ".coverage (written by coverage.py)",
         {Argument::text(".coverage"), Argument::text("coverage.py")}},
        {L::core::project::restrictionProcessRunning("node", std::int32_t{77}),
         "core.project.restriction.processRunning",
         "node (pid 77) is running from this folder. Stop it first.",
         {Argument::text("node"), Argument::text("77")}},
        {L::core::protection::ruleMusicFolderReason("Music/Samples"),
         "core.protection.rule.musicFolder.reason",
         "Music production content folder (Music/Samples).",
         {Argument::text("Music/Samples")}},
        {L::core::protection::alwaysKeepWithNoteReason("tour backup"),
         "core.protection.alwaysKeep.withNote.reason",
         "Always keep: tour backup",
         {Argument::text("tour backup")}},
        {L::core::protection::pluginBundleMusicContentReason(),
         "core.protection.pluginBundle.musicContent.reason",
         "Music content inside a plug-in bundle (presets, samples, MIDI files …); it may be yours.",
         {}},
        {L::core::protection::reviewAmbiguousExtensionReason("json"),
         "core.protection.review.ambiguousExtension.reason",
         "A .json file outside a recognised package or build folder; it may belong to a project.",
         {Argument::text("json")}},
        {L::core::provider::reinspectHelperFailedWithReason("timed out"),
         "core.provider.reinspect.helperFailedWithReason",
         "Not everything inside was inspected (the helper could not inspect it again (timed out)), so it cannot be "
         "removed as a whole.",
         {Argument::text("timed out")}},
        {L::core::scan::locationStatusAccessRequired(permission),
         "core.scan.locationStatus.accessRequired",
         "Access required · Full Disk Access",
         {Argument::message(permission)}},
        {L::core::scan::quitActionAskToQuit("Xcode"),
         "core.scan.quitAction.askToQuit",
         "Quit Xcode before removal (you will be asked).",
         {Argument::text("Xcode")}},
    });
}

// A count can steer the wording without being stored. For release artifacts it picks "a release
// artifact" with "it", or "release artifacts" with "them", and the argument list holds just the
// names.
TEST(ModelCatalog, CountedSourceTextsChooseTheirWording) {
    // The count of 5 goes with a text naming three files, so the wording follows the number passed
    // and not the names. In the scanned status the size is ready-made text: "Zero KB" is inserted
    // and stored exactly as given.
    expectEntries({
        {L::core::project::restrictionReleaseArtifacts("app.zip", 1),
         "core.project.restriction.releaseArtifacts",
         "Contains a release artifact (app.zip). Review it separately.",
         {Argument::text("app.zip")}},
        {L::core::project::restrictionReleaseArtifacts("a.zip, b.dmg, c.pkg", 5),
         "core.project.restriction.releaseArtifacts",
         "Contains release artifacts (a.zip, b.dmg, c.pkg). Review them separately.",
         {Argument::text("a.zip, b.dmg, c.pkg")}},
        {L::core::provider::uncertaintyCloudPlaceholders(1),
         "core.provider.uncertainty.cloudPlaceholders",
         "1 file is a cloud placeholder and was not downloaded.",
         {Argument::text("1")}},
        {L::core::provider::uncertaintyDeniedLocations(0),
         "core.provider.uncertainty.deniedLocations",
         "0 locations inside could not be read; the size is a lower bound.",
         {Argument::text("0")}},
        {L::core::scan::locationStatusScanned(1, "5 KB"),
         "core.scan.locationStatus.scanned",
         "Scanned · 1 item · 5 KB",
         {Argument::text("1"), Argument::text("5 KB")}},
        {L::core::scan::locationStatusScanned(0, "Zero KB"),
         "core.scan.locationStatus.scanned",
         "Scanned · 0 items · Zero KB",
         {Argument::text("0"), Argument::text("Zero KB")}},
    });
}

// The text has an item count and a denied count, and each must choose its own noun independently
// of the other.
TEST(ModelCatalog, PartialScanChoosesEachNounByItsOwnCount) {
    struct Row {
        std::int64_t items;
        std::int64_t denied;
        std::string english;
    };
    // In the rows with 1 and 0, and with 20000 and 1, the nouns differ in number, so swapped
    // counts would show. The sign before "2 MB" is expected in the English and is absent from the
    // size argument. 20000 must appear without grouping.
    const Row rows[] = {
        {1, 1, "Partially scanned · 1 item · ≥ 2 MB · 1 location denied"},
        {3, 2, "Partially scanned · 3 items · ≥ 2 MB · 2 locations denied"},
        {1, 0, "Partially scanned · 1 item · ≥ 2 MB · 0 locations denied"},
        {20000, 1, "Partially scanned · 20000 items · ≥ 2 MB · 1 location denied"},
    };
    for (const auto& row : rows) {
        // The expected arguments follow the parameter order: items, size, denied. The size sits
        // between the counts, so a reordering would be caught as well as a wrong value.
        expectEntries({{L::core::scan::locationStatusPartial(row.items, "2 MB", row.denied),
                        "core.scan.locationStatus.partial",
                        row.english,
                        {Argument::text(std::to_string(row.items)), Argument::text("2 MB"),
                         Argument::text(std::to_string(row.denied))}}});
    }
}

}  // namespace
}  // namespace qm
