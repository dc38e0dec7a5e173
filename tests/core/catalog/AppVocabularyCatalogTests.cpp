/*
 * Calls message builders from several L namespaces and compares each result with a hand-written
 * key, English sentence and argument list. The tables go to the shared expectEntries helper, one
 * row per call: the built message, its key, its finished English, then the arguments it must hold.
 * The rules therefore sit in the rows, not in the test bodies. The last test also ties the two
 * list joiners to LocalizedMessage::list. The tests share no state, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include "core/catalog/L.h"
#include "tests/core/catalog/ExpectedEntry.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;
using testing::expectEntries;

// These builders take no input, so the expected argument list is empty in each row. class_ and
// protected_ end in an underscore because the bare words are C++ keywords; the keys, such as
// class.protected, do not carry it.
TEST(AppVocabularyCatalog, StaticEntriesOfEveryNamespace) {
    expectEntries({
        {L::access::forgetProgressStoppingScan(),
         "access.forget.progress.stoppingScan",
         "Forgetting access: stopping the scan first…",
         {}},
        {L::access::locationSafariContainerPurpose(),
         "access.location.safariContainer.purpose",
         "Safari's sandbox data (never offered).",
         {}},
        {L::alert::ok(), "alert.ok", "OK", {}},
        {L::app::name(), "app.name", "Tide Well", {}},
        {L::class_::personalBackup(), "class.personalBackup", "Personal / backup", {}},
        {L::class_::protected_(), "class.protected", "Protected", {}},
        {L::cleanupBrake::wholeReason(),
         "cleanupBrake.wholeReason",
         "Cleaning is paused for this version of Tide Well while a problem is checked.",
         {}},
        {L::common::clearSelection(), "common.clearSelection", "Clear", {}},
    });
}

// Values are filled into the English and also kept apart as arguments, in call order: 4 and 2 give
// "4 readable, 2 not readable" and the texts "4" and "2". A line break inside a value, as in
// "a\nb", comes through unchanged in both places.
TEST(AppVocabularyCatalog, ParametricEntriesKeepLineBreaksAndNestedMessages) {
    // Passed in and expected back as the same message, so the row fails if the builder stores only
    // the finished sentence as text.
    const auto problem = L::core::fs::errorAccessDenied("/Users/a/settings.json");
    expectEntries({
        {L::alert::settingsStillUnreadable(problem),
         "alert.settings.stillUnreadable",
         "The settings still could not be read.\n\nAccess denied: /Users/a/settings.json",
         {Argument::message(problem)}},
        {L::alert::putBackKeptInTrash("a\nb"),
         "alert.putBack.keptInTrash",
         "Kept in the Trash:\na\nb",
         {Argument::text("a\nb")}},
        {L::access::fullDiskAccessStatePartial(4, 2),
         "access.fullDiskAccess.state.partial",
         "Partial: 4 readable, 2 not readable",
         {Argument::text("4"), Argument::text("2")}},
        {L::access::homeWrongFolderMessage("/Users/a", "/tmp"),
         "access.home.wrongFolder.message",
         "Tide Well needs /Users/a or a folder that contains it. You chose /tmp.",
         {Argument::text("/Users/a"), Argument::text("/tmp")}},
        {L::alert::putBackPutBackCount(1), "alert.putBack.putBackCount", "1 put back.", {Argument::text("1")}},
        {L::cleanupBrake::download("2.1"), "cleanupBrake.download", "Download Tide Well 2.1", {Argument::text("2.1")}},
    });
}

// Only 1 takes the singular; 0 reads "0 items were". In quitAppsNotQuit the count merely picks
// "Its" or "Their": for two apps the stored arguments are just "Music, Photos", without the 2.
TEST(AppVocabularyCatalog, CountedAlertsAndSummaries) {
    const std::string forgotten = "Access to your home folder was forgotten, so ";
    expectEntries({
        {L::alert::putBackAccessForgotten(1),
         "alert.putBack.accessForgotten",
         forgotten + "1 item was not put back and stayed in the Trash.",
         {Argument::text("1")}},
        {L::alert::putBackAccessForgotten(0),
         "alert.putBack.accessForgotten",
         forgotten + "0 items were not put back and stayed in the Trash.",
         {Argument::text("0")}},
        {L::alert::quitAppsNotQuit("Music", 1),
         "alert.quitApps.notQuit",
         "Music did not quit. Its items stay in the plan and are skipped if still running.",
         {Argument::text("Music")}},
        {L::alert::quitAppsNotQuit("Music, Photos", 2),
         "alert.quitApps.notQuit",
         "Music, Photos did not quit. Their items stay in the plan and are skipped if still running.",
         {Argument::text("Music, Photos")}},
        {L::cleanupBrake::stoppedMany(2),
         "cleanupBrake.stoppedMany",
         "Stopped: cleaning was paused for this version. 2 items were moved to the Trash before the pause; the rest "
         "were kept.",
         {Argument::text("2")}},
    });
}

TEST(AppVocabularyCatalog, ListJoinersMatchTheListsMessagesBuild) {
    const auto mail = L::access::locationMailName();
    const auto messages = L::access::locationMessagesName();
    expectEntries({
        {L::common::listAnd(mail, messages),
         "common.list.and",
         "Mail and Messages",
         {Argument::message(mail), Argument::message(messages)}},
        {L::common::listOr(mail, messages),
         "common.list.or",
         "Mail or Messages",
         {Argument::message(mail), Argument::message(messages)}},
    });
    using Conjunction = LocalizedMessage::Conjunction;
    // The joiners and the general list builder must give equal messages for the same two items, so
    // a change to either one has to be made in both.
    EXPECT_EQ(L::common::listAnd(mail, messages), LocalizedMessage::list({mail, messages}, Conjunction::and_));
    EXPECT_EQ(L::common::listOr(mail, messages), LocalizedMessage::list({mail, messages}, Conjunction::or_));
}

}  // namespace
}  // namespace qm
