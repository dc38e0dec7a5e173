/*
 * Tests how the cleanup rules judge what the Firebase CLI keeps in its emulator folder: a Java
 * archive, ZIPs, a folder unpacked from one of them, and a Mach-O program. FirebaseCache writes a
 * set that passes into a fixture home; a test then alters one piece and asks for a verdict.
 * check() recognises the unit from its path and runs just the checks of its shape, while assess()
 * runs the whole assessment, generic checks included. Files must be altered before either call,
 * unless check() is handed a manifest taken earlier.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/archive/ZipDirectoryReader.h"
#include "core/fs/DatalessTestMark.h"
#include "core/fs/FileIdentityReading.h"
#include "core/rules/FileCRC32.h"
#include "core/rules/FirebaseEmulatorRule.h"
#include "core/rules/RuleAssessor.h"
#include "core/rules/RuleEvidence.h"
#include "core/rules/UnitRecognition.h"
#include "support/FixtureTree.h"
#include "support/ZipBuilder.h"
#include "tests/core/rules/RuleTestSupport.h"

namespace qm {
namespace {

using std::chrono::seconds;
using testing::ruleNow;
using testing::ZipBuilder;

// These paths are relative to the fixture tree, not to the home folder, hence the leading "home/".
// FirebaseCache::path() turns them into the absolute paths the rules take.
const std::string emulators = "home/.cache/firebase/emulators/";
const std::string jar = emulators + "cloud-firestore-emulator-v1.19.7.jar";
const std::string uiZip = emulators + "ui-v1.11.7.zip";
const std::string ui = emulators + "ui-v1.11.7";
const std::string pubsubZip = emulators + "pubsub-emulator-0.8.2.zip";
const std::string pubsub = emulators + "pubsub-emulator-0.8.2";
const std::string program = emulators + "dataconnect-emulator-1.3.4";
const std::string contentsMatch =
    "Every file in it is in ui-v1.11.7.zip beside it, with the same size and contents (the CRC-32 the ZIP records for "
    "each).";
const std::string programFact = "A macOS program the Firebase CLI downloads (Data Connect emulator 1.3.4).";

// The emulator user interface as the CLI downloads it: a ZIP of a start script and a page.
ZipBuilder uiDownload() {
    // Tests depend on the exact bytes here. The script is 17 bytes and the page 13, and the
    // replacement contents used further down are chosen to keep or to change those sizes.
    // "server/" has an entry of its own while "client/" has none, so both ways a ZIP can imply a
    // folder are covered.
    ZipBuilder zip;
    zip.add("server/");
    // Deflated, so the size compared with the unpacked file has to be the uncompressed one; the
    // stored size in the archive would not match.
    zip.add("server/server.js", "require('./app');", ZipBuilder::Compression::deflated);
    zip.add("client/index.html", "<html></html>");
    return zip;
}

// The Firebase CLI's emulator folder in a fixture home: a Java archive, the user interface ZIP
// with the folder unpacked from it, the Pub/Sub ZIP and the Data Connect program.
struct FirebaseCache {
    // Leaves every download in a state its own checks accept, so a blocker seen in a test comes
    // from what that test changed. The Pub/Sub ZIP has no unpacked folder beside it; the test that
    // needs one adds it.
    FirebaseCache() {
        tree.folder(emulators);
        ZipBuilder java;
        java.add("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n");
        java.add("com/google/Emulator.class", "class");
        java.writeTo(tree.path(jar));
        uiDownload().writeTo(tree.path(uiZip));
        // The same contents as in uiDownload(), byte for byte, because the folder is matched with
        // the ZIP by size and CRC-32. Changing one side alone makes the tests that expect a match
        // fail.
        tree.file(ui + "/server/server.js", "require('./app');");
        tree.file(ui + "/client/index.html", "<html></html>");
        ZipBuilder pubsubDownload;
        pubsubDownload.add("pubsub-emulator/bin/cloud-pubsub-emulator", "#!/bin/sh");
        pubsubDownload.writeTo(tree.path(pubsubZip));
        tree.file(program, testing::machOProgram);
        // The program check wants execute permission as well as a Mach-O header; with mode 0644
        // the same bytes are refused.
        tree.chmod(program, 0755);
    }

    std::string path(const std::string& relative) const { return tree.path(relative).string(); }

    // The unit's own checks alone, with the manifest as on disk now unless one is given.
    testing::CheckOutcome check(const std::string& relative,
                                const std::optional<MeasurementResult::Manifest>& recorded = std::nullopt) const {
        const auto unit = CleanupRules::unit(path(relative), home);
        EXPECT_TRUE(unit.has_value()) << relative;
        // A recorded manifest lets a test change the disk between measuring and checking. Without
        // one the two agree, as the manifest is taken right here.
        const auto manifest = recorded ? *recorded : testing::manifestOf(path(relative));
        CleanupRules::Check check{*unit, env, manifest, {}, {}, {}, {}};
        const auto& shape = unit->shape.value;
        // The shape is a variant, so at most one of these four branches runs. A shape that is none
        // of the four would run no check and give an outcome without blockers, which a test could
        // mistake for a pass.
        if (std::holds_alternative<CleanupUnit::FirebaseJar>(shape)) CleanupRules::checkFirebaseJar(check);
        if (const auto* zip = std::get_if<CleanupUnit::FirebaseZip>(&shape)) {
            CleanupRules::checkFirebaseZip(zip->product, check);
        }
        if (const auto* folder = std::get_if<CleanupUnit::FirebaseUnpacked>(&shape)) {
            CleanupRules::checkFirebaseUnpacked(folder->product, folder->version, check);
        }
        if (const auto* file = std::get_if<CleanupUnit::FirebaseProgram>(&shape)) {
            CleanupRules::checkFirebaseProgram(file->version, check);
        }
        return testing::outcomeOf(check);
    }

    // A full assessment of a unit recognised from its path, with every entry an hour old.
    RuleAssessment assess(const std::string& relative) {
        // An hour lies well outside the 10 minutes in which a change blocks removal, so a blocker
        // found through here has another cause.
        return testing::assessAnHourLater(tree, emulators, relative, env);
    }

    // The order of these three members matters: members are initialised as declared, home is
    // created inside tree, and env is built from home. They are all ready before the constructor's
    // body fills the tree.
    testing::FixtureTree tree;
    std::string home = tree.folder("home").string();
    RuleEnvironment env = testing::ruleEnvironment(home);
};

// Pins the passing case for each kind: one fact, no blocker, and one reference to the file the
// verdict rests on. For the unpacked folder that file is the ZIP beside it, not the folder itself.
TEST(FirebaseEmulatorRule, EachKindOfDownloadPassesWithItsFactAndReference) {
    struct Row {
        std::string unit;
        std::string fact;
        std::string referenced;  // the file the reference names
        bool listed;             // whether the reference carries the listing digest
    };
    // The counts include folder entries: the user interface ZIP has "server/" plus two files,
    // which makes 3. A single entry gets a wording of its own. The program has no entries to list,
    // so its reference carries no digest.
    const std::vector<Row> rows{
        {jar, "All 2 entries of the Java archive were listed; none is protected.", jar, true},
        {uiZip, "All 3 entries of the ZIP were listed; none is protected.", uiZip, true},
        {pubsubZip, "The only entry of the ZIP was listed; it is not protected.", pubsubZip, true},
        {ui, contentsMatch, uiZip, true},
        {program, programFact, program, false},
    };
    for (const auto& row : rows) {
        FirebaseCache cache;
        const auto assessment = cache.assess(row.unit);
        EXPECT_EQ(assessment.blockerTexts(), std::vector<std::string>{}) << row.unit;
        EXPECT_EQ(assessment.factTexts(), std::vector<std::string>{row.fact}) << row.unit;
        EXPECT_TRUE(assessment.settledReviewPaths.empty()) << row.unit;
        ASSERT_TRUE(assessment.evidence.has_value()) << row.unit;
        EXPECT_EQ(assessment.evidence->rule, CleanupRuleKind::firebaseEmulatorDownload);
        const std::string referenced = cache.path(row.referenced);
        // Computed afresh from the file on disk rather than written out, so the test holds the
        // digest to the listing without fixing its value.
        const std::optional<std::string> digest =
            row.listed ? std::optional(CleanupRules::zipListingDigest(ArchiveInspector::listZip(referenced)))
                       : std::nullopt;
        EXPECT_EQ(assessment.evidence->references,
                  (std::vector<CleanupReference>{{referenced, lstatIdentity(referenced), digest}}))
            << row.unit;
    }
}

// Fixes the text that goes into the digest: one line per entry in listing order, made of path,
// size and CRC in lowercase hexadecimal without leading zeros, so 0x0000ABCD becomes "abcd".
TEST(FirebaseEmulatorRule, TheListingDigestTakesEachEntrysPathSizeAndCRC) {
    ArchiveInspector::Listing listing;
    // Values are recorded by index into this list. Index 0, "bin/", gets none and is written with
    // size 0 and "-" for the CRC.
    listing.entries = {"bin/", "bin/run", "README"};
    listing.recordValues(1, {.size = 5, .crc = 0x0000ABCD});
    // A recorded CRC of 0 is written as "0", not "-", which keeps an empty file apart from an
    // entry without values.
    listing.recordValues(2, {.size = 0, .crc = 0});
    EXPECT_EQ(CleanupRules::zipListingDigest(listing),
              CleanupRules::linesDigest({"bin/|0|-", "bin/run|5|abcd", "README|0|0"}));
}

// The ZIP's name is derived from the folder's product and version, and the pattern differs by
// product: "ui" has a "v" before the version, "pubsub-emulator" has not. With the wrong pattern
// the ZIP beside the folder would count as missing.
TEST(FirebaseEmulatorRule, AnUnpackedFolderIsMatchedWithTheZipNamedAfterItsProduct) {
    EXPECT_EQ(CleanupRules::firebaseZipName("ui", "1.11.7"), "ui-v1.11.7");
    EXPECT_EQ(CleanupRules::firebaseZipName("pubsub-emulator", "0.8.2"), "pubsub-emulator-0.8.2");

    FirebaseCache cache;
    // Unpacks by hand the one entry of the fixture's Pub/Sub ZIP, with the same contents. The
    // entry's path already starts with "pubsub-emulator/", so that folder sits inside the
    // versioned one.
    cache.tree.file(pubsub + "/pubsub-emulator/bin/cloud-pubsub-emulator", "#!/bin/sh");
    const auto outcome = cache.check(pubsub);
    EXPECT_EQ(outcome.blockers, std::vector<std::string>{});
    EXPECT_EQ(outcome.facts, std::vector<std::string>{"Every file in it is in pubsub-emulator-0.8.2.zip beside it, "
                                                      "with the same size and contents (the CRC-32 the ZIP records "
                                                      "for each)."});
}

// These two conditions come before the contents are looked at: a unit that fails one gets that
// blocker alone, with no fact and no reference.
TEST(FirebaseEmulatorRule, ADownloadedFileMustBeOneFileThatIsNotEmpty) {
    struct Row {
        std::string unit;
        std::function<void(FirebaseCache&)> arrange;
        std::string blocker;
    };
    // Puts a folder with a file in it where the download was. The unit is still recognised, since
    // that goes by the path, so it is left to the check to notice.
    const auto replaceByFolder = [](const std::string& unit) {
        return [unit](FirebaseCache& c) {
            std::filesystem::remove(c.tree.path(unit));
            c.tree.file(unit + "/inside", "x");
        };
    };
    // Exactly one blocker is expected per row. An empty Java archive is not also reported as
    // impossible to list, nor an empty program as not being a macOS program.
    const std::vector<Row> rows{
        {jar, replaceByFolder(jar), "It is not a single downloaded file."},
        {uiZip, replaceByFolder(uiZip), "It is not a single downloaded file."},
        {program, replaceByFolder(program), "It is not a single downloaded file."},
        {jar, [](FirebaseCache& c) { c.tree.file(jar, ""); }, "It is empty."},
        {program, [](FirebaseCache& c) { c.tree.file(program, ""); }, "It is empty."},
    };
    for (const auto& row : rows) {
        FirebaseCache cache;
        row.arrange(cache);
        const auto outcome = cache.check(row.unit);
        EXPECT_EQ(outcome.blockers, std::vector<std::string>{row.blocker}) << row.unit;
        EXPECT_TRUE(outcome.facts.empty()) << row.unit;
        EXPECT_TRUE(outcome.references.empty()) << row.unit;
    }
}

// Separates two kinds of failure. An archive that lists completely but lacks a needed file is
// blocked and still yields its fact and reference; one that cannot be listed completely yields
// neither.
TEST(FirebaseEmulatorRule, AnArchiveMustListCompletelyAndHoldWhatTheCLINeeds) {
    struct Row {
        std::string name;
        std::string unit;
        std::function<ZipBuilder()> archive;
        std::vector<std::string> blockers;
        bool listed;
    };
    // The name is captured by value because the returned function runs later, in the loop, when
    // this parameter is gone.
    const auto withEntry = [](std::string name) {
        return [name] {
            ZipBuilder zip;
            zip.add(name, "x");
            return zip;
        };
    };
    // The needed file depends on the product. The third row gives the Pub/Sub ZIP
    // "server/server.js", which would satisfy the user interface, and it is refused all the same.
    const std::vector<Row> rows{
        {"a Java archive without its manifest",
         jar,
         withEntry("com/Emulator.class"),
         {"It is not a Java archive the Firebase CLI downloads (META-INF/MANIFEST.MF is missing)."},
         true},
        {"the user interface without its start script",
         uiZip,
         withEntry("server/app.js"),
         {"It is not the emulator download the Firebase CLI keeps here (server/server.js is missing)."},
         true},
        {"the Pub/Sub emulator without its start script",
         pubsubZip,
         withEntry("server/server.js"),
         {"It is not the emulator download the Firebase CLI keeps here (pubsub-emulator/bin/cloud-pubsub-emulator is "
          "missing)."},
         true},
        {"an encrypted entry",
         jar,
         [] {
             ZipBuilder zip;
             // Bit 0 of a ZIP entry's flags marks it as encrypted. The manifest is present by
             // name, so the encryption alone is what stops the listing.
             zip.add("META-INF/MANIFEST.MF", "x").flags = 0x0001;
             return zip;
         },
         {"It could not be listed completely (it is encrypted)."},
         false},
    };
    for (const auto& row : rows) {
        FirebaseCache cache;
        // Overwrites the good archive the fixture wrote at this path.
        row.archive().writeTo(cache.tree.path(row.unit));
        const auto outcome = cache.check(row.unit);
        EXPECT_EQ(outcome.blockers, row.blockers) << row.name;
        EXPECT_EQ(outcome.references.size(), row.listed ? 1u : 0u) << row.name;
        EXPECT_EQ(outcome.facts.size(), row.listed ? 1u : 0u) << row.name;
    }
}

TEST(FirebaseEmulatorRule, AnArchiveThatIsNoZipNamesWhatStoppedItsListing) {
    FirebaseCache cache;
    cache.tree.file(jar, "not a zip file");
    const auto listing = ArchiveInspector::listZip(cache.path(jar));
    // Has to be fatal: front() on an empty list is undefined behaviour. Comparing with the
    // lister's own first problem keeps this test independent of how that problem is worded.
    ASSERT_FALSE(listing.problems.empty());
    EXPECT_EQ(cache.check(jar).blockers, std::vector<std::string>{"It could not be listed completely (" +
                                                                  listing.problems.front().english + ")."});
}

// Covers the steps of the match in turn: the ZIP must be a regular file beside the folder, it must
// list completely, the names must agree, then the sizes, then the CRCs. Once the ZIP has been
// listed its reference is kept, even if a later step blocks.
TEST(FirebaseEmulatorRule, AnUnpackedFolderMustMatchItsZipEntryByEntry) {
    struct Row {
        std::string name;
        std::function<void(FirebaseCache&)> arrange;
        std::vector<std::string> blockers;
        bool listed;  // the ZIP's reference is recorded
    };
    // Shared by the rows where something other than a regular file, or nothing, has the ZIP's
    // name.
    const std::string zipGone =
        "The download it was unpacked from (ui-v1.11.7.zip) is not beside it, so its contents cannot be matched.";
    const std::vector<Row> rows{
        {"the ZIP missing", [](FirebaseCache& c) { std::filesystem::remove(c.tree.path(uiZip)); }, {zipGone}, false},
        {"the ZIP a link",
         [](FirebaseCache& c) {
             std::filesystem::rename(c.tree.path(uiZip), c.tree.path("home/ui.zip"));
             // The target is relative to the emulators folder: three levels up is the home folder,
             // where the ZIP now lies. The link therefore leads to a perfectly good ZIP and is
             // still not accepted.
             c.tree.symlink(uiZip, "../../../ui.zip");
         },
         {zipGone},
         false},
        {"the ZIP a pipe",
         [](FirebaseCache& c) {
             std::filesystem::remove(c.tree.path(uiZip));
             // Opening a pipe for reading normally waits for a writer, and there is none here, so
             // the check has to see what kind of file this is before it reads.
             c.tree.fifo(uiZip);
         },
         {zipGone},
         false},
        {"the ZIP encrypted",
         [](FirebaseCache& c) {
             ZipBuilder zip = uiDownload();
             // The other entries still match the folder; one encrypted entry is enough to make the
             // whole listing incomplete.
             zip.add("secret", "x").flags = 0x0001;
             zip.writeTo(c.tree.path(uiZip));
         },
         {"ui-v1.11.7.zip could not be listed completely (it is encrypted)."},
         false},
        {"an extra file",
         [](FirebaseCache& c) { c.tree.file(ui + "/notes.txt", "mine"); },
         {"It holds a file that is not in ui-v1.11.7.zip (notes.txt)."},
         true},
        {"extra folders and a link",
         [](FirebaseCache& c) {
             // Folders and links count as extras too, even when the folders are empty. The blocker
             // names them in path order, not in the order they are made here, and uses the plural
             // wording.
             c.tree.folder(ui + "/cache");
             c.tree.folder(ui + "/server/logs");
             c.tree.symlink(ui + "/client/latest", "index.html");
         },
         {"It holds files that are not in ui-v1.11.7.zip (cache, client/latest, server/logs)."},
         true},
        {"the start script missing",
         [](FirebaseCache& c) { std::filesystem::remove(c.tree.path(ui + "/server/server.js")); },
         {"The file the Firebase CLI starts it from (server/server.js) is not in it."},
         true},
        {"a file of another size",
         [](FirebaseCache& c) { c.tree.file(ui + "/client/index.html", "<html>changed</html>"); },
         {"A file in it differs from ui-v1.11.7.zip (client/index.html): it may have been changed here."},
         true},
        {"files of the same size but other contents",
         [](FirebaseCache& c) {
             // Both replacements keep the original sizes, 13 and 17 bytes, so the CRC is the only
             // thing that gives them away.
             c.tree.file(ui + "/client/index.html", "<html>x</html");
             c.tree.file(ui + "/server/server.js", "require('./evil')");
         },
         {"Files in it differ from ui-v1.11.7.zip (client/index.html, server/server.js): they may have been changed "
          "here."},
         true},
        {"a size difference keeps every file unread",
         [](FirebaseCache& c) {
             // The page grows from 13 to 20 bytes while the script keeps its 17 with other
             // contents. Only the page is named, which shows that no CRC is computed once a size
             // differs.
             c.tree.file(ui + "/client/index.html", "<html>changed</html>");
             c.tree.file(ui + "/server/server.js", "require('./evil')");
         },
         {"A file in it differs from ui-v1.11.7.zip (client/index.html): it may have been changed here."},
         true},
        {"an extra file keeps every file unread",
         [](FirebaseCache& c) {
             // As in the row before, the changed script goes unnamed: an extra file already
             // settles the verdict, so the files are not read.
             c.tree.file(ui + "/notes.txt", "mine");
             c.tree.file(ui + "/server/server.js", "require('./evil')");
         },
         {"It holds a file that is not in ui-v1.11.7.zip (notes.txt)."},
         true},
    };
    for (const auto& row : rows) {
        FirebaseCache cache;
        row.arrange(cache);
        const auto outcome = cache.check(ui);
        EXPECT_EQ(outcome.blockers, row.blockers) << row.name;
        // The fact claims that every file matches, so it must not appear beside a blocker.
        EXPECT_EQ(outcome.facts, std::vector<std::string>{}) << row.name;
        if (row.listed) {
            const auto zipPath = cache.path(uiZip);
            EXPECT_EQ(
                outcome.references,
                (std::vector<CleanupReference>{{zipPath, lstatIdentity(zipPath),
                                                CleanupRules::zipListingDigest(ArchiveInspector::listZip(zipPath))}}))
                << row.name;
        } else {
            EXPECT_TRUE(outcome.references.empty()) << row.name;
        }
    }
}

TEST(FirebaseEmulatorRule, AFolderTheZipNamesOnlyThroughItsFilesIsNoExtra) {
    FirebaseCache cache;
    // The ZIP holds "client/index.html" but no "client/" entry.
    ASSERT_TRUE(std::filesystem::is_directory(cache.tree.path(ui + "/client")));
    // A folder counts as part of the ZIP when an entry lies beneath it, as "client/index.html"
    // does here. Otherwise a ZIP without folder entries could never match its own unpacked folder.
    EXPECT_EQ(cache.check(ui).blockers, std::vector<std::string>{});
}

// A file that cannot be read is reported as unread, not as different, and withholds the fact just
// the same.
TEST(FirebaseEmulatorRule, AFileThatCannotBeReadIsNotCompared) {
    struct Row {
        std::string name;
        std::function<void(FirebaseCache&, const MeasurementResult::Manifest&)> arrange;
        std::vector<std::string> blockers;
    };
    const std::vector<Row> rows{
        {"cancelled",
         [](FirebaseCache& c, const MeasurementResult::Manifest&) { c.env.isCancelled = [] { return true; }; },
         {"Files in it could not be read to compare them with ui-v1.11.7.zip (client/index.html, server/server.js)."}},
        {"a pipe swapped in after measuring",
         [](FirebaseCache& c, const MeasurementResult::Manifest&) {
             std::filesystem::remove(c.tree.path(ui + "/client/index.html"));
             c.tree.fifo(ui + "/client/index.html");
         },
         {"A file in it could not be read to compare it with ui-v1.11.7.zip (client/index.html)."}},
    };
    for (const auto& row : rows) {
        FirebaseCache cache;
        // Must come before arrange(): the manifest then still records the page as a file of 13
        // bytes, so names and sizes agree and the check gets as far as opening what is now a pipe.
        const auto recorded = testing::manifestOf(cache.path(ui));
        row.arrange(cache, recorded);
        const auto outcome = cache.check(ui, recorded);
        EXPECT_EQ(outcome.blockers, row.blockers) << row.name;
        EXPECT_TRUE(outcome.facts.empty()) << row.name;
        // The ZIP was listed before the reading failed, so its reference stays.
        EXPECT_EQ(outcome.references.size(), 1u) << row.name;
    }
}

// The result is empty whenever the file cannot or may not be read, and a number otherwise. The one
// buffer serves all calls, so what an earlier call left in it must not affect a later result.
TEST(FirebaseEmulatorRule, TheCRCOfAFileIsReadOnlyFromARegularFileThatIsThere) {
    testing::FixtureTree tree;
    std::vector<std::uint8_t> buffer;
    const auto never = [] { return false; };
    // zlib's check value for these nine digits.
    EXPECT_EQ(CleanupRules::fileCRC32(tree.file("digits", "123456789").string(), never, buffer), 0xCBF43926u);
    // 0 is the true CRC-32 of no bytes. It must stay distinct from the empty result, or an empty
    // file would look unreadable.
    EXPECT_EQ(CleanupRules::fileCRC32(tree.file("empty", "").string(), never, buffer), 0u);
    // Three blocks of 1 MiB and 5 bytes more, so the CRC has to be carried from block to block and
    // the last block must count only the bytes read.
    const std::string large(3 * 1'048'576 + 5, 'q');
    EXPECT_EQ(CleanupRules::fileCRC32(tree.file("large", large).string(), never, buffer),
              ArchiveInspector::listZip([&] {
                  // The expected value is the CRC the ZIP records for the same contents, the very
                  // comparison the rule makes for an unpacked file.
                  ZipBuilder zip;
                  zip.add("large", large);
                  return zip.writeTo(tree.path("large.zip")).string();
              }())
                  .crc("large"));
    // The link points to a file that was read without trouble above, so it is the link itself that
    // is refused.
    EXPECT_EQ(CleanupRules::fileCRC32(tree.symlink("link", "digits").string(), never, buffer), std::nullopt);
    EXPECT_EQ(CleanupRules::fileCRC32(tree.fifo("pipe").string(), never, buffer), std::nullopt);
    EXPECT_EQ(CleanupRules::fileCRC32(tree.folder("folder").string(), never, buffer), std::nullopt);
    EXPECT_EQ(CleanupRules::fileCRC32(tree.path("missing").string(), never, buffer), std::nullopt);
    {
        // The same file gave its CRC at the top of this test; only the mark, held for this block,
        // makes the difference.
        const DatalessTestMark cloudOnly(tree.path("digits").string());
        EXPECT_EQ(CleanupRules::fileCRC32(tree.path("digits").string(), never, buffer), std::nullopt);
    }
    // Asked before every block: cancelled after the first of four.
    int asked = 0;
    // The first question gets false and the first block is read; the second gets true and the read
    // ends without a result, not with the CRC of a part.
    EXPECT_EQ(CleanupRules::fileCRC32(
                  tree.path("large").string(), [&asked] { return ++asked > 1; }, buffer),
              std::nullopt);
    // Two questions and no third: reading stops at the first yes.
    EXPECT_EQ(asked, 2);
}

TEST(FirebaseEmulatorRule, TheDataConnectEmulatorMustBeAnExecutableMacProgram) {
    struct Row {
        std::string name;
        std::string content;
        mode_t mode;
    };
    // Each row fails for one reason. The 20 slices all lie within the 2048 bytes (1024 + 8 =
    // 1032), so their number alone is refused, and the last row is the valid program without
    // execute permission.
    const std::vector<Row> rows{
        {"four bytes", std::string("\xCF\xFA\xED\xFE", 4), 0755},
        {"a script", "#!/bin/sh\nexec java -jar x.jar\n", 0755},
        {"universal, 0 slices", testing::universalMachO(false, {}, 64), 0755},
        {"universal, 20 slices",
         testing::universalMachO(false, std::vector<std::pair<std::uint64_t, std::uint64_t>>(20, {1024, 8}), 2048),
         0755},
        {"no execute permission", testing::machOProgram, 0644},
    };
    for (const auto& row : rows) {
        FirebaseCache cache;
        cache.tree.file(program, row.content);
        cache.tree.chmod(program, row.mode);
        const auto outcome = cache.check(program);
        EXPECT_EQ(outcome.blockers,
                  std::vector<std::string>{"It is not a macOS program, which is how the Firebase CLI downloads this "
                                           "emulator."})
            << row.name;
        // Unlike an archive that cannot be listed, a refused program keeps its fact and its
        // reference; the blocker stands beside them.
        EXPECT_EQ(outcome.facts, std::vector<std::string>{programFact}) << row.name;
        EXPECT_EQ(
            outcome.references,
            (std::vector<CleanupReference>{{cache.path(program), lstatIdentity(cache.path(program)), std::nullopt}}))
            << row.name;
    }
}

TEST(FirebaseEmulatorRule, AGenericBlockerKeepsTheUnpackedFilesUnread) {
    FirebaseCache cache;
    // Shows that the untouched folder passes, so the refusal below can only come from the new
    // modification time.
    ASSERT_TRUE(cache.assess(ui).permitsRemoval());
    cache.tree.setModificationTime(ui + "/client/index.html", ruleNow - seconds(10));
    const auto unit = CleanupRules::unit(cache.path(ui), cache.home);
    // Goes past cache.assess(), which treats entries as an hour old and would hide the change. The
    // manifest is taken again because it carries the modification times.
    const auto recent = CleanupRules::assess(*unit, testing::manifestOf(cache.path(ui)), {}, cache.env);
    EXPECT_EQ(
        recent.blockerTexts(),
        std::vector<std::string>{"It changed in the last 10 minutes; a download or build may still be writing it."});
    // The folder still matches its ZIP, so the missing fact shows that the comparison was not
    // made.
    EXPECT_EQ(recent.factTexts(), std::vector<std::string>{});
}

// A verdict is not remembered: each assessment looks at the disk again, so an earlier pass gives
// no cover to files changed since.
TEST(FirebaseEmulatorRule, ReassessingADownloadThatChangedSinceItWasCheckedRefusesIt) {
    FirebaseCache cache;
    ASSERT_TRUE(cache.assess(ui).permitsRemoval());
    ASSERT_TRUE(cache.assess(program).permitsRemoval());
    // As long as the original, 17 bytes, so neither names nor sizes reveal the change and the CRC
    // must.
    cache.tree.file(ui + "/server/server.js", "require('./evil')");
    cache.tree.file(program, "#!/bin/sh\nexit 0\n");
    // Keeps the script executable, so it is refused for its contents and not for its mode.
    cache.tree.chmod(program, 0755);
    const auto unpacked = cache.assess(ui);
    EXPECT_EQ(unpacked.blockerTexts(),
              std::vector<std::string>{"A file in it differs from ui-v1.11.7.zip (server/server.js): it may have been "
                                       "changed here."});
    EXPECT_FALSE(unpacked.permitsRemoval());
    EXPECT_EQ(cache.assess(program).blockerTexts(),
              std::vector<std::string>{"It is not a macOS program, which is how the Firebase CLI downloads this "
                                       "emulator."});
}

}  // namespace
}  // namespace qm
