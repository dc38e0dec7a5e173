/*
 * Pins the wording and stored arguments of the cleanup rule messages, using tables of built
 * message, key, English and arguments that expectEntries compares. The tests move from fixed
 * sentences to nested messages, then to counts that are stored, counts grouped by locale, and
 * counts that only steer the wording. That last difference matters most when adding a row: whether
 * a count belongs in the argument list depends on the builder, not on whether the sentence changes
 * with it.
 */
#include <gtest/gtest.h>

#include "core/catalog/L.h"
#include "support/PinnedNumberFormat.h"
#include "tests/core/catalog/ExpectedEntry.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;
using testing::expectEntries;
namespace rule = L::core::cleanupRule;

// The curly quotes around “files” and the straight apostrophe in "person's" are part of the
// expected text, so an editor that normalises quotes would break these rows.
TEST(CleanupRuleCatalog, StaticEntriesKeepTheirTypography) {
    expectEntries({
        {rule::titleNodeDownload(), "core.cleanupRule.title.nodeDownload", "Node.js downloads kept by nvm", {}},
        {rule::nodeInstallInProgress(),
         "core.cleanupRule.node.installInProgress",
         "An nvm install was interrupted or is still running: its working folder “files” is inside.",
         {}},
        {rule::checkNeedsLook(), "core.cleanupRule.check.needsLook", "It holds files that need a person's look.", {}},
        {rule::evidenceOtherVersion(),
         "core.cleanupRule.evidence.otherVersion",
         "Its checks were recorded by another version of the rule. Rescan to review it.",
         {}},
    });
}

// Callers pass bare values and the sentence supplies what surrounds them: ".cache/selenium" is
// shown as "~/.cache/selenium" but stored without the prefix. Nested messages are stored as
// messages, in the order of the parameters, while their English is already merged into the
// sentence. The process id 4242 is expected without a thousands separator, unlike the large counts
// in the locale test below.
TEST(CleanupRuleCatalog, ParametricEntriesKeepNestedMessages) {
    const auto title = rule::titleSeleniumDownload();
    const auto gaps = L::core::fs::gapCancelled();
    // Carries no full stop, because the sentence it is placed in adds one: "uses it: no access.
    // nvm may be".
    const auto why = LocalizedMessage::verbatim("no access");
    const auto action = rule::fileUseNodeAction();
    expectEntries({
        {rule::zoneInsideRuleLocation(title, "HS4", ".cache/selenium"),
         "core.cleanupRule.zone.insideRuleLocation",
         "Only the Selenium driver downloads that rule HS4 recognises are removed from ~/.cache/selenium; "
         "everything else there stays.",
         {Argument::message(title), Argument::text("HS4"), Argument::text(".cache/selenium")}},
        {rule::checkNotFullyInspected(gaps),
         "core.cleanupRule.check.notFullyInspected",
         "Not fully inspected — the scan was cancelled.",
         {Argument::message(gaps)}},
        {rule::fileUseUnobservable(why, action),
         "core.cleanupRule.fileUse.unobservable",
         "Tide Well cannot rule out that a running tool uses it: no access. nvm may be installing Node.js; wait "
         "until it finishes, then check again.",
         {Argument::message(why), Argument::message(action)}},
        {rule::fileUseUsed("node", 4242, action),
         "core.cleanupRule.fileUse.used",
         "node (pid 4242) has files inside it open. nvm may be installing Node.js; wait until it finishes, then "
         "check again.",
         {Argument::text("node"), Argument::text("4242"), Argument::message(action)}},
        {rule::checkNamesAndMore("a, b, c", 1),
         "core.cleanupRule.check.namesAndMore",
         "a, b, c and 1 more",
         {Argument::text("a, b, c"), Argument::text("1")}},
    });
}

// The count is stored in the singular as well as the plural, so 1 gives "1 protected item" and
// still the argument "1". The variant with an example has a key of its own and adds the name and
// the reason after the count. All counts here are below a thousand, so grouping plays no part.
TEST(CleanupRuleCatalog, CountedEntriesStoreTheCountInEveryForm) {
    const auto reason = LocalizedMessage::verbatim("a key");
    expectEntries({
        {rule::checkProtectedItems(0),
         "core.cleanupRule.check.protectedItems",
         "It holds 0 protected items.",
         {Argument::text("0")}},
        {rule::checkProtectedItems(1),
         "core.cleanupRule.check.protectedItems",
         "It holds 1 protected item.",
         {Argument::text("1")}},
        {rule::checkProtectedItems(2),
         "core.cleanupRule.check.protectedItems",
         "It holds 2 protected items.",
         {Argument::text("2")}},
        {rule::checkProtectedItemsWithExample(1, "id_rsa", reason),
         "core.cleanupRule.check.protectedItems.withExample",
         "It holds 1 protected item (id_rsa: a key).",
         {Argument::text("1"), Argument::text("id_rsa"), Argument::message(reason)}},
        {rule::archiveItemsToReview(3, "x/y", reason),
         "core.cleanupRule.archive.itemsToReview",
         "The download holds 3 items that need a person's look, e.g. x/y: a key",
         {Argument::text("3"), Argument::text("x/y"), Argument::message(reason)}},
        {rule::seleniumFactMetadataNames(1),
         "core.cleanupRule.selenium.fact.metadataNames",
         "Selenium Manager's metadata names 1 driver version; it stays.",
         {Argument::text("1")}},
    });
}

TEST(CleanupRuleCatalog, ListedFactsGroupTheCountInTheLocaleAndStoreItInBothForms) {
    // Fixes the number format for the whole test; without it the commas in "12,345" and "1,000"
    // would depend on the locale of the machine.
    const testing::PinnedNumberFormat pinned;
    // With 1 the sentence says "The only entry" and shows no number, yet "1" is still stored, so
    // both forms hold the same three arguments. Grouping reaches the stored text too: 12345 is
    // kept as "12,345", not as bare digits. The slash in "node-v20/" comes from the sentence, not
    // from the argument.
    expectEntries({
        {rule::nodeFactListed(1, "node-v20.tar.gz", "node-v20"),
         "core.cleanupRule.node.fact.listed",
         "The only entry of node-v20.tar.gz was listed: it is inside node-v20/, and it is not protected.",
         {Argument::text("1"), Argument::text("node-v20.tar.gz"), Argument::text("node-v20")}},
        {rule::nodeFactListed(12345, "node-v20.tar.gz", "node-v20"),
         "core.cleanupRule.node.fact.listed",
         "All 12,345 entries of node-v20.tar.gz were listed: every one is inside node-v20/, and none is protected.",
         {Argument::text("12,345"), Argument::text("node-v20.tar.gz"), Argument::text("node-v20")}},
        {rule::firebaseFactZipListed(1000),
         "core.cleanupRule.firebase.fact.zipListed",
         "All 1,000 entries of the ZIP were listed; none is protected.",
         {Argument::text("1,000")}},
    });
}

// Here the count is left out of the arguments and picks only between "a file" and "files", or "it"
// and "they". 0 falls to the plural, as firebaseChangedFiles shows. The number is independent of
// the names given: the same two names appear with 1 and with 2, so the caller has to pass a count
// that fits its list. The ending in "emu.zip" is added by the sentence, while the argument stays
// "emu".
TEST(CleanupRuleCatalog, UnstoredCountsOnlyChooseTheWording) {
    const auto names = LocalizedMessage::verbatim("a.txt, b.txt");
    expectEntries({
        {rule::nodeUnexpectedFiles(names, 1),
         "core.cleanupRule.node.unexpectedFiles",
         "It holds a file nvm does not keep here (a.txt, b.txt).",
         {Argument::message(names)}},
        {rule::nodeUnexpectedFiles(names, 2),
         "core.cleanupRule.node.unexpectedFiles",
         "It holds files nvm does not keep here (a.txt, b.txt).",
         {Argument::message(names)}},
        {rule::firebaseChangedFiles("emu", names, 1),
         "core.cleanupRule.firebase.changedFiles",
         "A file in it differs from emu.zip (a.txt, b.txt): it may have been changed here.",
         {Argument::text("emu"), Argument::message(names)}},
        {rule::firebaseChangedFiles("emu", names, 0),
         "core.cleanupRule.firebase.changedFiles",
         "Files in it differ from emu.zip (a.txt, b.txt): they may have been changed here.",
         {Argument::text("emu"), Argument::message(names)}},
    });
}

}  // namespace
}  // namespace qm
