/*
 * Compares the catalog messages of the scan sources, from runners and assistants to browsers,
 * Docker, Final Cut and hidden folders, with their expected key, English and arguments. The tests
 * build rows for expectEntries, which compares the three parts of each message on its own. Nested
 * messages are created first and used on both sides of a row, so the literal English is what shows
 * how they were inserted. Separate tests fix how counts pick nouns, verbs and pronouns. One test
 * pins the number format first, because its texts group digits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "support/PinnedNumberFormat.h"
#include "tests/core/catalog/ExpectedEntry.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;

using testing::expectEntries;

// Covers static names, names built around a version, and sentences with a value in the middle.
TEST(ScanSourceCatalog, ActionsRunnerTexts) {
    namespace runner = L::core::actionsRunner;
    // The old and the active externals take the same version but have separate keys, because their
    // wording differs by more than the value. The empty version in the consequence row is inserted
    // as nothing, leaving the spaces around it, and still counts as one stored argument. The pid
    // is written as plain digits.
    expectEntries({
        {runner::sourceTitle(), "core.actionsRunner.source.title", "GitHub Actions runner", {}},
        {runner::updateStagingRecreate(),
         "core.actionsRunner.updateStaging.recreate",
         "Yes — re-created by the next self-update.",
         {}},
        {runner::updateStagingName(), "core.actionsRunner.updateStaging.name", "Update staging (_work/_update)", {}},
        {runner::externalsOldName("2.317.0"),
         "core.actionsRunner.externals.old.name",
         "Old externals 2.317.0",
         {Argument::text("2.317.0")}},
        {runner::externalsActiveName("2.317.0"),
         "core.actionsRunner.externals.active.name",
         "Externals 2.317.0 (active)",
         {Argument::text("2.317.0")}},
        {runner::externalsOldConsequence(""),
         "core.actionsRunner.externals.old.consequence",
         "Nothing for the current runner; you lose the ability to roll back to  without re-downloading.",
         {Argument::text("")}},
        {runner::uncertaintyOnline(std::int64_t{4242}),
         "core.actionsRunner.uncertainty.online",
         "The runner is online (Runner.Listener pid 4242); it keeps working, but a job may start at any time.",
         {Argument::text("4242")}},
    });
}

TEST(ScanSourceCatalog, ArchiveDuplicateTextsKeepNestedMessagesWhole) {
    namespace duplicate = L::core::archiveDuplicate;
    // A verbatim message (empty key) is still stored as a nested message.
    const auto differences = LocalizedMessage::joined({"Finder tags differs", "a Finder comment differs"}, "; ");
    // This one has a key and a count of its own, unlike the verbatim differences above. Both kinds
    // must come back as message arguments, so the outer entry does not treat them differently.
    const auto gaps = L::core::fs::gapCloudItems(3);
    // Nested text is placed as it is: the differences follow "Metadata differs: " with no full
    // stop added, while the gap text is put in brackets before one. The path in the survivor row
    // is stored without its "Survivor: " label.
    expectEntries({
        {duplicate::coverageICloudDrive(), "core.archiveDuplicate.coverage.iCloudDrive", "iCloud Drive", {}},
        {duplicate::verifiedRecreatability(),
         "core.archiveDuplicate.verified.recreatability",
         "Not needed — the survivor is the same content.",
         {}},
        {duplicate::verifiedEvidenceSurvivor("/Users/a/Documents/Tax.pdf"),
         "core.archiveDuplicate.verified.evidence.survivor",
         "Survivor: /Users/a/Documents/Tax.pdf",
         {Argument::text("/Users/a/Documents/Tax.pdf")}},
        {duplicate::verifiedRestrictionMetadataDiffers(differences),
         "core.archiveDuplicate.verified.restriction.metadataDiffers",
         "Metadata differs: Finder tags differs; a Finder comment differs",
         {Argument::message(differences)}},
        {duplicate::coverageICloudIncomplete(gaps),
         "core.archiveDuplicate.coverage.iCloudIncomplete",
         "iCloud Drive could not be listed completely (3 items are stored in the cloud).",
         {Argument::message(gaps)}},
    });
}

// Covers assistant texts that insert a product name, alone or with a size limit.
TEST(ScanSourceCatalog, AssistantStorageTexts) {
    namespace assistant = L::core::assistant;
    // The possessive in "Codex's databases" comes from the wording, so the stored argument is
    // plain "Codex". The limit "1 MB" arrives as finished text and is stored second, after the
    // name, in the order both appear in the sentence.
    expectEntries({
        {assistant::title(), "core.assistant.title", "Assistant storage", {}},
        {assistant::codexSessionsPurpose(),
         "core.assistant.codex.sessions.purpose",
         "Your Codex conversations, one file per session.",
         {}},
        {assistant::restrictionProtected("Kimi Code"),
         "core.assistant.restriction.protected",
         "Protected — Kimi Code data; Tide Well never removes it.",
         {Argument::text("Kimi Code")}},
        {assistant::rowSmallFoldersPurpose("Claude Code", "1 MB"),
         "core.assistant.row.smallFolders.purpose",
         "Folders of Claude Code under 1 MB each, counted together.",
         {Argument::text("Claude Code"), Argument::text("1 MB")}},
        {assistant::rowDatabasesPurpose("Codex"),
         "core.assistant.row.databases.purpose",
         "Codex's databases, each with its -wal and -shm companions. They belong together and are never handled "
         "one file at a time.",
         {Argument::text("Codex")}},
    });
}

// The name is inserted in two places, yet the list must hold a single argument. Storing it once
// per place would make the list longer and fail the comparison.
TEST(ScanSourceCatalog, AssistantArgumentShownTwiceIsStoredOnce) {
    expectEntries({
        {L::core::assistant::rowSmallFoldersImpact("Codex"),
         "core.assistant.row.smallFolders.impact",
         "Codex state; removing any of it could break Codex or lose data.",
         {Argument::text("Codex")}},
    });
}

// The number sits in brackets in one entry and leads the text in another, but the rule for the
// noun is the same.
TEST(ScanSourceCatalog, AssistantRowNamesCountTheirFiles) {
    namespace assistant = L::core::assistant;
    // Exactly 1 takes "file" or "smaller folder"; 0, 3, 12345 and -2 take the plural. The large
    // value shows that these names do not group digits, and the negative one that the sign is
    // neither dropped nor treated as 1.
    expectEntries({
        {assistant::rowDatabasesName(1),
         "core.assistant.row.databases.name",
         "Databases (1 file)",
         {Argument::text("1")}},
        {assistant::rowDatabasesName(3),
         "core.assistant.row.databases.name",
         "Databases (3 files)",
         {Argument::text("3")}},
        {assistant::rowDatabasesName(0),
         "core.assistant.row.databases.name",
         "Databases (0 files)",
         {Argument::text("0")}},
        {assistant::rowSmallFoldersName(1),
         "core.assistant.row.smallFolders.name",
         "1 smaller folder",
         {Argument::text("1")}},
        {assistant::rowSmallFoldersName(12345),
         "core.assistant.row.smallFolders.name",
         "12345 smaller folders",
         {Argument::text("12345")}},
        {assistant::rowSmallFoldersName(-2),
         "core.assistant.row.smallFolders.name",
         "-2 smaller folders",
         {Argument::text("-2")}},
        // One wording for every count.
        {assistant::rowFilesName(std::int64_t{1}),
         "core.assistant.row.files.name",
         "Settings, sign-in and other files (1)",
         {Argument::text("1")}},
    });
}

// Covers fixed texts, a label combined with a profile name, and a version passed as a message.
TEST(ScanSourceCatalog, BrowserCacheTexts) {
    namespace browser = L::core::browser;
    // The label has its own key and reads "Code cache". The entry with a profile stores it whole
    // and adds the profile name as text, so the label does not lose its key inside the longer
    // name.
    const auto label = browser::cacheLabelCode();
    // A version has no key to look up, hence verbatim. It still has to be stored as a message,
    // because it is passed as one.
    const auto version = LocalizedMessage::verbatim("126.0.1");
    // Each row with two arguments mixes the kinds, in opposite order: message then text for the
    // cache name, text then message for the installed app. That catches both a wrong order and a
    // wrong kind.
    expectEntries({
        {browser::sourceTitle(), "core.browser.source.title", "Browser & AI tool caches", {}},
        {browser::cacheRecreatabilityAutomatic(),
         "core.browser.cache.recreatability.automatic",
         "Yes — rebuilt automatically.",
         {}},
        {browser::cacheNameWithProfile(label, "Default"),
         "core.browser.cache.name.withProfile",
         "Code cache (Default profile)",
         {Argument::message(label), Argument::text("Default")}},
        {browser::evidenceAppInstalled("Firefox", version),
         "core.browser.evidence.appInstalled",
         "Firefox 126.0.1 is installed",
         {Argument::text("Firefox"), Argument::message(version)}},
        {browser::aiModelSummary("Chrome"),
         "core.browser.aiModel.summary",
         "A downloaded machine-learning model used by Chrome's built-in AI features.",
         {Argument::text("Chrome")}},
    });
}

// Covers cache summaries that are extended by a sentence, owners named inside a sentence, and
// process and log texts.
TEST(ScanSourceCatalog, DevelopmentCacheTexts) {
    namespace dev = L::core::dev;
    // A complete sentence with its own full stop. The suffix entry places its second sentence
    // after it and stores this message as its single argument.
    const auto summary = dev::cacheNpmSummary();
    // Inserted at the start of the sentence, so its English has to begin the way a sentence does.
    const auto owner = dev::ownerNodePnpm();
    // The two process rows differ in the pid alone. 4711 and 12345 must both appear as plain
    // digits, since a process number is an identifier and a separator such as "12,345" would make
    // it harder to match with other tools.
    expectEntries({
        {dev::sourceTitle(), "core.dev.source.title", "Development caches", {}},
        // The backticks belong to the text.
        {dev::cacheGoBuildRecreate(), "core.dev.cache.goBuild.recreate", "Yes — rebuilt on the next `go build`.", {}},
        {dev::cacheSummarySuffix(summary),
         "core.dev.cache.summarySuffix",
         "Downloaded npm packages kept so installs are faster and work offline. It may be downloaded or rebuilt "
         "again.",
         {Argument::message(summary)}},
        {dev::ownerActionInUse(owner),
         "core.dev.owner.action.inUse",
         "Node tooling (pnpm) is in use; removal is safer after it finishes.",
         {Argument::message(owner)}},
        {dev::restrictionProcessRunningInside("node", std::int64_t{4711}),
         "core.dev.restriction.processRunningInside",
         "node (pid 4711) is running from inside this folder. Finish or stop it first.",
         {Argument::text("node"), Argument::text("4711")}},
        {dev::restrictionProcessRunningInside("node", std::int64_t{12345}),
         "core.dev.restriction.processRunningInside",
         "node (pid 12345) is running from inside this folder. Finish or stop it first.",
         {Argument::text("node"), Argument::text("12345")}},
        {dev::npmLogName("2024-05-01T10_00_00_000Z-debug-0.log"),
         "core.dev.npmLog.name",
         "npm debug log (2024-05-01T10_00_00_000Z-debug-0.log)",
         {Argument::text("2024-05-01T10_00_00_000Z-debug-0.log")}},
    });
}

// Covers device texts with several arguments and a date, whose English depends on formatting and
// so is checked apart from the literal rows.
TEST(ScanSourceCatalog, DeviceBackupTexts) {
    namespace backup = L::core::deviceBackup;
    using namespace std::chrono;
    // 14 March 2025 at 09:30, as a system clock time, which counts from the epoch in UTC. The
    // styles ask for both a date and a time, and the formatted result is not written here as a
    // literal.
    const MessageDate lastBackup{sys_days{2025y / March / 14} + 9h + 30min, DateStyle::abbreviated,
                                 TimeStyle::shortened};
    // The model identifier is text without a key, passed as a message between two strings. The
    // device row must therefore store text, message, text in that order.
    const auto product = LocalizedMessage::verbatim("iPhone15,2");
    // A state with a key of its own. The outer entry adds the label "Snapshot state: " and keeps
    // the state as a nested message.
    const auto unknownState = backup::evidenceSnapshotStateUnknown();
    // The empty device name is inserted as nothing, so the English is " backup" with its leading
    // space, and the argument list still has one empty text.
    expectEntries({
        {backup::sourceTitle(), "core.deviceBackup.source.title", "Device backups", {}},
        {backup::evidenceMetadataOnly(),
         "core.deviceBackup.evidence.metadataOnly",
         "Metadata only — this is not a restore test.",
         {}},
        {backup::backupName(""), "core.deviceBackup.backup.name", " backup", {Argument::text("")}},
        {backup::evidenceDevice("Anna's iPhone", product, "17.5"),
         "core.deviceBackup.evidence.device",
         "Device: Anna's iPhone (iPhone15,2), iOS 17.5",
         {Argument::text("Anna's iPhone"), Argument::message(product), Argument::text("17.5")}},
        {backup::evidenceSnapshotState(unknownState),
         "core.deviceBackup.evidence.snapshotState",
         "Snapshot state: unknown",
         {Argument::message(unknownState)}},
    });
    // The date keeps its styles and its English rendering beside the text.
    const auto stored = Argument::date(lastBackup);
    // The expected text takes its date part from the argument's own English instead of a literal,
    // so the row holds whatever form the formatter produces. The stored argument must equal this
    // date argument and not a text copy of it.
    expectEntries({
        {backup::evidenceLastBackup(lastBackup),
         "core.deviceBackup.evidence.lastBackup",
         "Last backup: " + stored.english(),
         {stored}},
    });
    // Without this check the row above could pass with an empty date, since the expected English
    // is built from the same value.
    EXPECT_FALSE(stored.english().empty());
}

// Covers names and titles built from container, image and cache identifiers, which are inserted
// exactly as passed.
TEST(ScanSourceCatalog, DockerTexts) {
    namespace docker = L::core::docker;
    // An image without a tag gets a keyed message as its name, with the identifier as its
    // argument.
    const auto untagged = docker::imageUntaggedName("0123456789ab");
    // The image title keeps that name as one nested message and adds "Image " before it. The
    // container title takes two strings instead and stores both as text, the second shown in
    // brackets.
    expectEntries({
        {docker::restrictionOwnershipUnverified(),
         "core.docker.restriction.ownershipUnverified",
         "Named like a Lantern Ops resource, but no Compose project label or working directory ties it to that "
         "project. Ownership must be established before it is offered.",
         {}},
        {docker::volumeRecreate(), "core.docker.volume.recreate", "No — volume data is not regenerated.", {}},
        {docker::containerEvidenceTitle("web-1", "3f2a9c81d0e4"),
         "core.docker.container.evidence.title",
         "Container web-1 (3f2a9c81d0e4)",
         {Argument::text("web-1"), Argument::text("3f2a9c81d0e4")}},
        {docker::imageEvidenceTitle(untagged),
         "core.docker.image.evidence.title",
         "Image untagged 0123456789ab",
         {Argument::message(untagged)}},
        {docker::buildCacheName("k3j5h2l1m9n8", "regular"),
         "core.docker.buildCache.name",
         "Build cache k3j5h2l1m9n8 (regular)",
         {Argument::text("k3j5h2l1m9n8"), Argument::text("regular")}},
    });
    // Checked directly, because the title row uses this same object on both sides and would still
    // match if the identifier were missing from its arguments.
    EXPECT_EQ(untagged.arguments(), std::vector<Argument>{Argument::text("0123456789ab")});
}

// For images the count changes the noun and the pronoun together: "1 container; remove it first"
// against "0 containers; remove those first". For volumes it changes the noun alone.
TEST(ScanSourceCatalog, DockerCountsPickTheSingularOnlyForOne) {
    namespace docker = L::core::docker;
    // Zero is included because it must take the plural, and 1234 because it must stay ungrouped in
    // both the text and the argument.
    expectEntries({
        {docker::imageRestrictionReferenced(1),
         "core.docker.image.restriction.referenced",
         "Referenced by 1 container; remove it first.",
         {Argument::text("1")}},
        {docker::imageRestrictionReferenced(0),
         "core.docker.image.restriction.referenced",
         "Referenced by 0 containers; remove those first.",
         {Argument::text("0")}},
        {docker::imageRestrictionReferenced(1234),
         "core.docker.image.restriction.referenced",
         "Referenced by 1234 containers; remove those first.",
         {Argument::text("1234")}},
        {docker::volumeRestrictionUsedBy(1),
         "core.docker.volume.restriction.usedBy",
         "Used by 1 container.",
         {Argument::text("1")}},
        {docker::volumeRestrictionUsedBy(2),
         "core.docker.volume.restriction.usedBy",
         "Used by 2 containers.",
         {Argument::text("2")}},
    });
}

// Covers library texts in which file names, folders and counts are inserted.
TEST(ScanSourceCatalog, FinalCutTexts) {
    namespace finalCut = L::core::finalCut;
    // The verified row reports 1234 clips in brackets after "Every generated clip", so its wording
    // does not depend on the number. The count is stored as ungrouped text like the other numbers
    // here.
    expectEntries({
        {finalCut::generatedEvidenceVendorPath(),
         "core.finalCut.generated.evidence.vendorPath",
         "Vendor path: File > Delete Generated Library Files in Final Cut Pro",
         {}},
        {finalCut::renderFilesName("Holiday 2024"),
         "core.finalCut.renderFiles.name",
         "Render files — Holiday 2024",
         {Argument::text("Holiday 2024")}},
        {finalCut::originalProblemInsideRemovable("clip.mov", "/Volumes/Scratch"),
         "core.finalCut.originalProblem.insideRemovable",
         "clip.mov resolves into /Volumes/Scratch, which can be removed",
         {Argument::text("clip.mov"), Argument::text("/Volumes/Scratch")}},
        {finalCut::originalsCheckVerifiedGeneratedClips(std::int64_t{1234}),
         "core.finalCut.originalsCheck.verified.generatedClips",
         "Every generated clip has a verified original on this Mac (1234 checked)",
         {Argument::text("1234")}},
    });
}

// In "1 of 4 generated clips has" the noun follows the total, 4, and the verb follows the count,
// 1. Using one number for both would give "clip has" or "clips have".
TEST(ScanSourceCatalog, FinalCutUnverifiedClipsChooseNounByTotalAndVerbByCount) {
    namespace finalCut = L::core::finalCut;
    // Reads "A001.mov is empty" without a full stop, because it goes inside brackets in the longer
    // sentence.
    const auto problems = finalCut::originalProblemEmpty("A001.mov");
    // Starts with the closing bracket of the problem text, so it has to be appended directly after
    // it. The clip and original entries share this ending.
    const std::string advice = "). Keep them, or use File > Delete Generated Library Files in Final Cut Pro.";
    // Only the part up to the verb varies between cases; the rest of the sentence is added in the
    // loop.
    struct Case {
        std::int64_t count;
        std::int64_t total;
        std::string head;
    };
    // All four combinations of singular and plural appear. The pair 2 of 1 would not describe a
    // real library, but it is the case where the noun is singular and the verb plural. 0 of 0
    // takes the plural for both, and the last pair shows ungrouped digits.
    const Case cases[] = {
        {1, 1, "1 of 1 generated clip has"},   {1, 4, "1 of 4 generated clips has"},
        {2, 4, "2 of 4 generated clips have"}, {0, 0, "0 of 0 generated clips have"},
        {2, 1, "2 of 1 generated clip have"},  {1234, 5678, "1234 of 5678 generated clips have"},
    };
    for (const auto& row : cases) {
        // The order is count, total, problems. For 1 of 1 the first two are equal, so swapped
        // numbers would show up in the cases where they differ.
        const auto arguments =
            std::vector<Argument>{Argument::text(std::to_string(row.count)), Argument::text(std::to_string(row.total)),
                                  Argument::message(problems)};
        // The key is the same for each case, so in a failure the start of the English identifies
        // the pair of numbers.
        expectEntries({
            {finalCut::originalsCheckUnverifiedGeneratedClips(row.count, row.total, problems),
             "core.finalCut.originalsCheck.unverified.generatedClips",
             row.head + " no verifiable original (A001.mov is empty" + advice, arguments},
        });
    }
    // The entry for originals has its own key and noun but the same sentence frame. In these two
    // rows the count and the total are both 1 or both above 1, so they fix the plain singular and
    // plural forms and not the mixed ones tested above.
    expectEntries({
        {finalCut::originalsCheckUnverifiedOriginals(1, 1, problems),
         "core.finalCut.originalsCheck.unverified.originals",
         "1 of 1 original has no verifiable original (A001.mov is empty" + advice,
         {Argument::text("1"), Argument::text("1"), Argument::message(problems)}},
        {finalCut::originalsCheckUnverifiedOriginals(3, 7, problems),
         "core.finalCut.originalsCheck.unverified.originals",
         "3 of 7 originals have no verifiable original (A001.mov is empty" + advice,
         {Argument::text("3"), Argument::text("7"), Argument::message(problems)}},
    });
}

// Covers fixed texts about folders and cleanup texts that combine rule names, products, versions
// and paths.
TEST(ScanSourceCatalog, HiddenFolderTexts) {
    namespace hidden = L::core::hidden;
    // A product name with its own key, used as the start of the download name: "Firestore
    // emulator" is followed by the version and "(download)".
    const auto product = hidden::cleanupFirebaseProductFirestore();
    // Made verbatim here, so the test does not depend on the wording of a real rule title.
    const auto ruleTitle = LocalizedMessage::verbatim("Node.js downloads kept by nvm");
    // Written as a clause without a capital or full stop, since it follows "Protected — " within
    // one text.
    const auto reason = LocalizedMessage::verbatim("it holds your keychains");
    // Kinds of argument follow what is passed: the rule identifier is text and the rule title a
    // message. In the index summary the slash between the two folder names comes from the wording,
    // so "driver-iPhoneSimulator" and "DerivedData" are stored as two arguments without it.
    expectEntries({
        {hidden::inventoryTitle(), "core.hidden.inventory.title", "Hidden home folders", {}},
        {hidden::restrictionInformationOnly(),
         "core.hidden.restriction.informationOnly",
         "Information only — no rule removes this folder as a whole.",
         {}},
        {hidden::knownZshSessionsOwner(), "core.hidden.known.zshSessions.owner", "Terminal", {}},
        {hidden::knownCacheListedElsewhereFirebaseSelenium(),
         "core.hidden.known.cache.listedElsewhere.firebaseSelenium",
         "Firebase emulator and Selenium driver downloads are listed under Hidden-folder caches (rules HS3, HS4).",
         {}},
        {hidden::cleanupEvidenceRecognised("HS1", ruleTitle),
         "core.hidden.cleanup.evidence.recognised",
         "Recognised by rule HS1: Node.js downloads kept by nvm",
         {Argument::text("HS1"), Argument::message(ruleTitle)}},
        {hidden::cleanupFirebaseNameDownload(product, "1.19.7"),
         "core.hidden.cleanup.firebase.name.download",
         "Firestore emulator 1.19.7 (download)",
         {Argument::message(product), Argument::text("1.19.7")}},
        {hidden::cleanupMaestroSummaryIndex("driver-iPhoneSimulator", "DerivedData"),
         "core.hidden.cleanup.maestro.summary.index",
         "The code index Xcode keeps in the folder Maestro builds its iOS driver in "
         "(driver-iPhoneSimulator/DerivedData).",
         {Argument::text("driver-iPhoneSimulator"), Argument::text("DerivedData")}},
        {hidden::cleanupNodeRecreatability("v20.11.1"),
         "core.hidden.cleanup.node.recreatability",
         "Yes — nvm downloads it again from nodejs.org the next time you install Node.js v20.11.1 (internet "
         "required).",
         {Argument::text("v20.11.1")}},
        {hidden::restrictionProtected(reason),
         "core.hidden.restriction.protected",
         "Protected — it holds your keychains",
         {Argument::message(reason)}},
    });
}

// Denied access has a fixed text under its own key, while the general entry puts its reason in
// brackets.
TEST(ScanSourceCatalog, HiddenUnreadableCoverageWrapsAnyOtherReason) {
    namespace hidden = L::core::hidden;
    const auto error = LocalizedMessage::verbatim("Input/output error");
    // The general entry accepts both a message and a plain string, and the stored kind tells them
    // apart: the error comes back as a message argument and "stalled disk" as a text argument. The
    // English has the same form either way.
    expectEntries({
        {hidden::coverageUnreadableAccessDenied(),
         "core.hidden.coverage.unreadable.accessDenied",
         "It could not be read (access denied).",
         {}},
        {hidden::coverageUnreadable(error),
         "core.hidden.coverage.unreadable",
         "It could not be read (Input/output error).",
         {Argument::message(error)}},
        {hidden::coverageUnreadable("stalled disk"),
         "core.hidden.coverage.unreadable",
         "It could not be read (stalled disk).",
         {Argument::text("stalled disk")}},
    });
}

// File and folder counts are checked in their grouped form, and each chooses its noun by its own
// value: 12345 and 1 give "12,345 files, 1 folder".
TEST(ScanSourceCatalog, HiddenFileAndFolderCountsAreGroupedButHardLinksAreNot) {
    // Must exist before the rows are built, because the grouped text is produced when a message is
    // made. The expected "12,345" is a literal and would not match a format with another
    // separator.
    const testing::PinnedNumberFormat pinned;
    namespace hidden = L::core::hidden;
    // For grouped counts the argument holds the same text as the sentence, "12,345" with its
    // separator, and not the raw digits. The hard link rows use the same number, 12345, and expect
    // it ungrouped in both places, so the two rules can be compared side by side.
    expectEntries({
        {hidden::evidenceFileFolderCounts(1, 1),
         "core.hidden.evidence.fileFolderCounts",
         "1 file, 1 folder",
         {Argument::text("1"), Argument::text("1")}},
        {hidden::evidenceFileFolderCounts(0, 2),
         "core.hidden.evidence.fileFolderCounts",
         "0 files, 2 folders",
         {Argument::text("0"), Argument::text("2")}},
        {hidden::evidenceFileFolderCounts(12345, 1),
         "core.hidden.evidence.fileFolderCounts",
         "12,345 files, 1 folder",
         {Argument::text("12,345"), Argument::text("1")}},
        {hidden::evidenceHardLinks(1),
         "core.hidden.evidence.hardLinks",
         "1 hard-linked file counted once",
         {Argument::text("1")}},
        {hidden::evidenceHardLinks(12345),
         "core.hidden.evidence.hardLinks",
         "12345 hard-linked files counted once",
         {Argument::text("12345")}},
        {hidden::evidenceHardLinks(0),
         "core.hidden.evidence.hardLinks",
         "0 hard-linked files counted once",
         {Argument::text("0")}},
    });
}

}  // namespace
}  // namespace qm
