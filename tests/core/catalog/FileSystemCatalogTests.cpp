/*
 * Compares the messages that the file system and archive catalog functions return with written-out
 * expectations. Each test builds rows pairing a returned message with the key, English and
 * arguments it must carry, and expectEntries checks those three parts row by row under a trace
 * naming the key. Its checks are non-fatal, so one run reports mismatches in several rows. The
 * expected parts are mostly literals, so a change to a key or wording in the catalog has to be
 * repeated here.
 */
#include <gtest/gtest.h>

#include "core/catalog/L.h"
#include "tests/core/catalog/ExpectedEntry.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;

using testing::expectEntries;

// The trailing empty braces are an expectation too: a static entry that stored an argument would
// fail on the argument list even if its text were right.
TEST(FileSystemCatalog, StaticEntriesCarryTheirKeyAndNoArguments) {
    expectEntries({
        {L::core::fs::gapCancelled(), "core.fs.gap.cancelled", "the scan was cancelled", {}},
        {L::core::fs::metadataDiffersFinderTags(), "core.fs.metadata.differs.finderTags", "Finder tags differs", {}},
        {L::core::fs::pluginBundleKeepsWholeBundle(),
         "core.fs.pluginBundle.keepsWholeBundle",
         "Inside a plug-in bundle this keeps the whole bundle: it may hold your files.",
         {}},
        {L::core::archive::problemPayloadNotListed(),
         "core.archive.problem.payloadNotListed",
         "the package's payload could not be listed",
         {}},
        {L::core::archive::reviewEncrypted(),
         "core.archive.review.encrypted",
         "An encrypted archive; its contents cannot be inspected.",
         {}},
    });
    // Two separate calls must compare equal, so a static entry can be matched against a fresh
    // call.
    EXPECT_EQ(L::core::archive::problemCancelled(), L::core::archive::problemCancelled());
}

// Arguments are stored as the bare value, without the wording around it: gapTimeBudget(30) reads
// "30 s" but stores "30". An empty path is still stored, as one empty text argument, and the
// English then ends right after the colon and space.
TEST(FileSystemCatalog, ParametricEntriesInsertAndStoreTheirArguments) {
    expectEntries({
        {L::core::fs::errorSymlinkRefused("/Users/a/Link"),
         "core.fs.error.symlinkRefused",
         "Refusing to follow symbolic link: /Users/a/Link",
         {Argument::text("/Users/a/Link")}},
        {L::core::fs::errorCrossDevice(""),
         "core.fs.error.crossDevice",
         "Different volume (mount boundary): ",
         {Argument::text("")}},
        {L::core::fs::metadataDiffersOther("com.apple.quarantine"),
         "core.fs.metadata.differs.other",
         "metadata 'com.apple.quarantine' differs",
         {Argument::text("com.apple.quarantine")}},
        {L::core::fs::metadataOnlyFirstOther("com.apple.quarantine"),
         "core.fs.metadata.onlyFirst.other",
         "Only the first copy has metadata 'com.apple.quarantine'",
         {Argument::text("com.apple.quarantine")}},
        {L::core::fs::gapTimeBudget(std::int64_t{30}),
         "core.fs.gap.timeBudget",
         "the quick scan stopped after 30 s",
         {Argument::text("30")}},
        {L::core::fs::unreadableFolderNotOpened("Permission denied"),
         "core.fs.unreadable.folderNotOpened",
         "a folder could not be opened (Permission denied)",
         {Argument::text("Permission denied")}},
        {L::core::archive::problemCentralDirectoryTooLarge(64),
         "core.archive.problem.centralDirectoryTooLarge",
         "central directory larger than 64 MB",
         {Argument::text("64")}},
        {L::core::archive::problemTooManyEntries("200,000"),
         "core.archive.problem.tooManyEntries",
         "more than 200,000 entries",
         {Argument::text("200,000")}},
    });
}

TEST(FileSystemCatalog, ReviewKeepsTheJoinedProblemsAsANestedMessage) {
    // Both parts have keys of their own, so the joined message keeps them as arguments instead of
    // flattening to plain text.
    const auto problems =
        LocalizedMessage::joined({L::core::archive::problemNotZip(), L::core::archive::problemMultiPart()}, "; ");
    expectEntries({
        {L::core::archive::reviewIncomplete(problems),
         "core.archive.review.incomplete",
         "An archive that could not be fully inspected (not a ZIP archive; multi-part archive).",
         {Argument::message(problems)}},
    });
}

// Singular means exactly 1, so 0 and -1 both take the plural. Both forms share one key, and the
// count is stored as text in each, the singular included.
TEST(FileSystemCatalog, CountedGapsPickTheSingularOnlyForOne) {
    expectEntries({
        {L::core::fs::gapLocationsUnreadable(-1),
         "core.fs.gap.locationsUnreadable",
         "-1 locations could not be read",
         {Argument::text("-1")}},
        {L::core::fs::gapLocationsUnreadable(1),
         "core.fs.gap.locationsUnreadable",
         "1 location could not be read",
         {Argument::text("1")}},
        {L::core::fs::gapOtherVolume(0),
         "core.fs.gap.otherVolume",
         "0 items are on another volume",
         {Argument::text("0")}},
        {L::core::fs::gapOtherVolume(1),
         "core.fs.gap.otherVolume",
         "1 item is on another volume",
         {Argument::text("1")}},
        {L::core::fs::gapOtherVolume(2),
         "core.fs.gap.otherVolume",
         "2 items are on another volume",
         {Argument::text("2")}},
    });
}

}  // namespace
}  // namespace qm
