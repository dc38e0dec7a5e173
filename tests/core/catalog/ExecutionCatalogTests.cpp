/*
 * Pins messages about removal, put back, planning, authentication and duplicates, again as tables
 * of built message, key, English and arguments handed to expectEntries. Fixed sentences come
 * first, then messages nested in others, then counted ones. The last two tests cover sentences
 * with two counts, where the rules differ: in one the first count alone decides the wording, in
 * the other each count decides its own part.
 */
#include <gtest/gtest.h>

#include "core/catalog/L.h"
#include "tests/core/catalog/ExpectedEntry.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;
using testing::expectEntries;

// One or more fixed sentences per namespace, each with an empty argument list. Keys keep the
// capitals of their last part, as in unexpectedImageID, so they must be matched exactly.
TEST(ExecutionCatalog, StaticEntriesOfEveryNamespace) {
    expectEntries({
        {L::common::cancel(), "common.cancel", "Cancel", {}},
        {L::auth::biometryLockout(),
         "auth.biometryLockout",
         "Touch ID is locked after too many attempts; use your password.",
         {}},
        {L::exec::reasonContainsProtectedOrAlwaysKeep(),
         "exec.reason.containsProtectedOrAlwaysKeep",
         "Contains a protected or 'Always keep' location.",
         {}},
        {L::exec::reasonDockerUnexpectedImageID(),
         "exec.reason.docker.unexpectedImageID",
         "Unexpected image identifier; nothing was run.",
         {}},
        {L::exec::reasonPluginFolderNotAllowed(),
         "exec.reason.pluginFolderNotAllowed",
         "Plug-ins in this folder are not removed by this build, or Tide Well has no access to it. Nothing was "
         "removed.",
         {}},
        {L::planner::reasonSystemLocation(), "planner.reason.systemLocation", "macOS system location.", {}},
        {L::putBack::explanationReady(), "putBack.explanation.ready", "It can go back to the folder it came from.", {}},
        {L::model::putBackNotCheckedNoAccess(),
         "model.putBack.notCheckedNoAccess",
         "Tide Well could not check it: access to your home folder is not granted.",
         {}},
    });
}

// Nested messages bring their own punctuation, and the outer sentence has to fit it. reasonGone
// ends in a full stop, so "Nothing was removed." follows it directly, whereas "a preset" has none
// and reasonKeptByDawChoices closes the sentence itself. In the arguments the inner message
// remains a message, so its key is not lost when it is wrapped.
TEST(ExecutionCatalog, ParametricEntriesInsertTextsAndNestedMessages) {
    const auto reason = L::exec::reasonGone();
    // Used in two rows, to show that one error reads the same after "could not be hashed:" and
    // after "Not put back:".
    const auto error = L::core::fs::errorAccessDenied("/a");
    expectEntries({
        {L::auth::explanationBiometrics("Touch ID"),
         "auth.explanation.biometrics",
         "Touch ID confirms it's you before anything is removed. You can use your password instead.",
         {Argument::text("Touch ID")}},
        {L::exec::reasonNothingRemovedSuffix(reason),
         "exec.reason.nothingRemovedSuffix",
         "No longer there: it was moved, renamed or deleted after the review. Nothing was removed.",
         {Argument::message(reason)}},
        {L::exec::reasonExcludedNowNothingRemoved(reason),
         "exec.reason.excludedNowNothingRemoved",
         "Excluded now — No longer there: it was moved, renamed or deleted after the review. Nothing was removed.",
         {Argument::message(reason)}},
        {L::exec::reasonSimulatorDeviceNotShutDown("Booted"),
         "exec.reason.simulator.deviceNotShutDown",
         "Device state is 'Booted'; only a shut-down device is deleted.",
         {Argument::text("Booted")}},
        {L::core::duplicates::reasonPossibleCopyHashFailed("/b", error),
         "core.duplicates.reason.possibleCopyHashFailed",
         "Possible copy /b could not be hashed: Access denied: /a",
         {Argument::text("/b"), Argument::message(error)}},
        {L::putBack::errorFileSystem(error),
         "putBack.error.fileSystem",
         "Not put back: Access denied: /a",
         {Argument::message(error)}},
        {L::planner::reasonKeptByDawChoices(LocalizedMessage::verbatim("a preset")),
         "planner.reason.keptByDawChoices",
         "Kept: a preset.",
         {Argument::message(LocalizedMessage::verbatim("a preset"))}},
    });
}

// Verbs follow the count along with the noun: 1 gives "1 device now uses", and 0 gives "0 items
// appeared or changed during removal and were kept". The count comes first in the arguments, ahead
// of the nested names, matching the order of the parameters.
TEST(ExecutionCatalog, CountedReasonsStoreTheCountInEveryForm) {
    const auto names = LocalizedMessage::verbatim("iPhone 15");
    expectEntries({
        {L::exec::reasonNowContainsProtected(1),
         "exec.reason.nowContainsProtected",
         "Now contains 1 protected item. Nothing was removed.",
         {Argument::text("1")}},
        {L::exec::reasonNowContainsProtected(2),
         "exec.reason.nowContainsProtected",
         "Now contains 2 protected items. Nothing was removed.",
         {Argument::text("2")}},
        {L::exec::reasonKeptDuringRemoval(0),
         "exec.reason.keptDuringRemoval",
         "0 items appeared or changed during removal and were kept.",
         {Argument::text("0")}},
        {L::exec::reasonSimulatorRuntimeInUse(1, names),
         "exec.reason.simulator.runtimeInUse",
         "1 device now uses this runtime (iPhone 15).",
         {Argument::text("1"), Argument::message(names)}},
    });
}

// Only the first number has a noun beside it, so only it needs a singular and a plural: 3 then 1
// gives "3 items then, 1 now". The second is printed bare, but both are stored, the reviewed count
// first.
TEST(ExecutionCatalog, ContentsChangedChoosesByTheReviewedCountAlone) {
    expectEntries({
        {L::exec::reasonContentsChanged(1, 1),
         "exec.reason.contentsChanged",
         "The contents changed after review (1 item then, 1 now). Nothing was removed; review it again.",
         {Argument::text("1"), Argument::text("1")}},
        {L::exec::reasonContentsChanged(3, 1),
         "exec.reason.contentsChanged",
         "The contents changed after review (3 items then, 1 now). Nothing was removed; review it again.",
         {Argument::text("3"), Argument::text("1")}},
    });
}

// Two counts with two forms each make four combinations, and the rows cover them all: 1 and 1, 1
// and 4, 0 and 1, 2 and 3. Noun and verb change together on each side, so 0 and 1 reads "0 items
// were removed" and then "1 item is still there". The error sits between the counts both in the
// sentence and in the arguments; swapping them would mix up what was removed with what is left.
TEST(ExecutionCatalog, RemovalStoppedAtErrorWordsEachCountApart) {
    const auto error = LocalizedMessage::verbatim("EIO");
    // The opening is the same for every combination, so it is kept out of the rows and only the
    // parts that vary are spelled out.
    const std::string prefix = "Removal stopped at an error after ";
    expectEntries({
        {L::exec::reasonRemovalStoppedAtError(1, error, 1),
         "exec.reason.removalStoppedAtError",
         prefix + "1 item was removed (EIO). 1 item is still there.",
         {Argument::text("1"), Argument::message(error), Argument::text("1")}},
        {L::exec::reasonRemovalStoppedAtError(1, error, 4),
         "exec.reason.removalStoppedAtError",
         prefix + "1 item was removed (EIO). 4 items are still there.",
         {Argument::text("1"), Argument::message(error), Argument::text("4")}},
        {L::exec::reasonRemovalStoppedAtError(0, error, 1),
         "exec.reason.removalStoppedAtError",
         prefix + "0 items were removed (EIO). 1 item is still there.",
         {Argument::text("0"), Argument::message(error), Argument::text("1")}},
        {L::exec::reasonRemovalStoppedAtError(2, error, 3),
         "exec.reason.removalStoppedAtError",
         prefix + "2 items were removed (EIO). 3 items are still there.",
         {Argument::text("2"), Argument::message(error), Argument::text("3")}},
    });
}

}  // namespace
}  // namespace qm
