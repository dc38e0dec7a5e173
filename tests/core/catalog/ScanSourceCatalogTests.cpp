#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "core/catalog/L.h"
#include "tests/core/catalog/ExpectedEntry.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;

using testing::expectEntries;

TEST(ScanSourceCatalog, ActionsRunnerTexts) {
    namespace runner = L::core::actionsRunner;
    expectEntries({
        {runner::sourceTitle(), "core.actionsRunner.source.title", "GitHub Actions runner", {}},
        {runner::updateStagingRecreate(), "core.actionsRunner.updateStaging.recreate",
         "Yes — re-created by the next self-update.", {}},
        {runner::updateStagingName(), "core.actionsRunner.updateStaging.name", "Update staging (_work/_update)", {}},
        {runner::externalsOldName("2.317.0"), "core.actionsRunner.externals.old.name", "Old externals 2.317.0",
         {Argument::text("2.317.0")}},
        {runner::externalsActiveName("2.317.0"), "core.actionsRunner.externals.active.name",
         "Externals 2.317.0 (active)", {Argument::text("2.317.0")}},
        {runner::externalsOldConsequence(""), "core.actionsRunner.externals.old.consequence",
         "Nothing for the current runner; you lose the ability to roll back to  without re-downloading.",
         {Argument::text("")}},
        {runner::uncertaintyOnline(std::int64_t{4242}), "core.actionsRunner.uncertainty.online",
         "The runner is online (Runner.Listener pid 4242); it keeps working, but a job may start at any time.",
         {Argument::text("4242")}},
    });
}

TEST(ScanSourceCatalog, ArchiveDuplicateTextsKeepNestedMessagesWhole) {
    namespace duplicate = L::core::archiveDuplicate;
    // A verbatim message (empty key) is still stored as a nested message.
    const auto differences = LocalizedMessage::joined({"Finder tags differs", "a Finder comment differs"}, "; ");
    const auto gaps = L::core::fs::gapCloudItems(3);
    expectEntries({
        {duplicate::coverageICloudDrive(), "core.archiveDuplicate.coverage.iCloudDrive", "iCloud Drive", {}},
        {duplicate::verifiedRecreatability(), "core.archiveDuplicate.verified.recreatability",
         "Not needed — the survivor is the same content.", {}},
        {duplicate::verifiedEvidenceSurvivor("/Users/a/Documents/Tax.pdf"),
         "core.archiveDuplicate.verified.evidence.survivor", "Survivor: /Users/a/Documents/Tax.pdf",
         {Argument::text("/Users/a/Documents/Tax.pdf")}},
        {duplicate::verifiedRestrictionMetadataDiffers(differences),
         "core.archiveDuplicate.verified.restriction.metadataDiffers",
         "Metadata differs: Finder tags differs; a Finder comment differs", {Argument::message(differences)}},
        {duplicate::coverageICloudIncomplete(gaps), "core.archiveDuplicate.coverage.iCloudIncomplete",
         "iCloud Drive could not be listed completely (3 items are stored in the cloud).",
         {Argument::message(gaps)}},
    });
}

TEST(ScanSourceCatalog, AssistantStorageTexts) {
    namespace assistant = L::core::assistant;
    expectEntries({
        {assistant::title(), "core.assistant.title", "Assistant storage", {}},
        {assistant::codexSessionsPurpose(), "core.assistant.codex.sessions.purpose",
         "Your Codex conversations, one file per session.", {}},
        {assistant::restrictionProtected("Kimi Code"), "core.assistant.restriction.protected",
         "Protected — Kimi Code data; Tide Well never removes it.", {Argument::text("Kimi Code")}},
        {assistant::rowSmallFoldersPurpose("Claude Code", "1 MB"), "core.assistant.row.smallFolders.purpose",
         "Folders of Claude Code under 1 MB each, counted together.",
         {Argument::text("Claude Code"), Argument::text("1 MB")}},
        {assistant::rowDatabasesPurpose("Codex"), "core.assistant.row.databases.purpose",
         "Codex's databases, each with its -wal and -shm companions. They belong together and are never handled "
         "one file at a time.",
         {Argument::text("Codex")}},
    });
}

TEST(ScanSourceCatalog, AssistantArgumentShownTwiceIsStoredOnce) {
    expectEntries({
        {L::core::assistant::rowSmallFoldersImpact("Codex"), "core.assistant.row.smallFolders.impact",
         "Codex state; removing any of it could break Codex or lose data.", {Argument::text("Codex")}},
    });
}

TEST(ScanSourceCatalog, AssistantRowNamesCountTheirFiles) {
    namespace assistant = L::core::assistant;
    expectEntries({
        {assistant::rowDatabasesName(1), "core.assistant.row.databases.name", "Databases (1 file)",
         {Argument::text("1")}},
        {assistant::rowDatabasesName(3), "core.assistant.row.databases.name", "Databases (3 files)",
         {Argument::text("3")}},
        {assistant::rowDatabasesName(0), "core.assistant.row.databases.name", "Databases (0 files)",
         {Argument::text("0")}},
        {assistant::rowSmallFoldersName(1), "core.assistant.row.smallFolders.name", "1 smaller folder",
         {Argument::text("1")}},
        {assistant::rowSmallFoldersName(12345), "core.assistant.row.smallFolders.name", "12345 smaller folders",
         {Argument::text("12345")}},
        {assistant::rowSmallFoldersName(-2), "core.assistant.row.smallFolders.name", "-2 smaller folders",
         {Argument::text("-2")}},
        // One wording for every count.
        {assistant::rowFilesName(std::int64_t{1}), "core.assistant.row.files.name",
         "Settings, sign-in and other files (1)", {Argument::text("1")}},
    });
}

TEST(ScanSourceCatalog, BrowserCacheTexts) {
    namespace browser = L::core::browser;
    const auto label = browser::cacheLabelCode();
    const auto version = LocalizedMessage::verbatim("126.0.1");
    expectEntries({
        {browser::sourceTitle(), "core.browser.source.title", "Browser & AI tool caches", {}},
        {browser::cacheRecreatabilityAutomatic(), "core.browser.cache.recreatability.automatic",
         "Yes — rebuilt automatically.", {}},
        {browser::cacheNameWithProfile(label, "Default"), "core.browser.cache.name.withProfile",
         "Code cache (Default profile)", {Argument::message(label), Argument::text("Default")}},
        {browser::evidenceAppInstalled("Firefox", version), "core.browser.evidence.appInstalled",
         "Firefox 126.0.1 is installed", {Argument::text("Firefox"), Argument::message(version)}},
        {browser::aiModelSummary("Chrome"), "core.browser.aiModel.summary",
         "A downloaded machine-learning model used by Chrome's built-in AI features.", {Argument::text("Chrome")}},
    });
}

TEST(ScanSourceCatalog, DevelopmentCacheTexts) {
    namespace dev = L::core::dev;
    const auto summary = dev::cacheNpmSummary();
    const auto owner = dev::ownerNodePnpm();
    expectEntries({
        {dev::sourceTitle(), "core.dev.source.title", "Development caches", {}},
        // The backticks belong to the text.
        {dev::cacheGoBuildRecreate(), "core.dev.cache.goBuild.recreate", "Yes — rebuilt on the next `go build`.", {}},
        {dev::cacheSummarySuffix(summary), "core.dev.cache.summarySuffix",
         "Downloaded npm packages kept so installs are faster and work offline. It may be downloaded or rebuilt "
         "again.",
         {Argument::message(summary)}},
        {dev::ownerActionInUse(owner), "core.dev.owner.action.inUse",
         "Node tooling (pnpm) is in use; removal is safer after it finishes.", {Argument::message(owner)}},
        {dev::restrictionProcessRunningInside("node", std::int64_t{4711}), "core.dev.restriction.processRunningInside",
         "node (pid 4711) is running from inside this folder. Finish or stop it first.",
         {Argument::text("node"), Argument::text("4711")}},
        {dev::restrictionProcessRunningInside("node", std::int64_t{12345}), "core.dev.restriction.processRunningInside",
         "node (pid 12345) is running from inside this folder. Finish or stop it first.",
         {Argument::text("node"), Argument::text("12345")}},
        {dev::npmLogName("2024-05-01T10_00_00_000Z-debug-0.log"), "core.dev.npmLog.name",
         "npm debug log (2024-05-01T10_00_00_000Z-debug-0.log)",
         {Argument::text("2024-05-01T10_00_00_000Z-debug-0.log")}},
    });
}

TEST(ScanSourceCatalog, DeviceBackupTexts) {
    namespace backup = L::core::deviceBackup;
    using namespace std::chrono;
    const MessageDate lastBackup{sys_days{2025y / March / 14} + 9h + 30min, DateStyle::abbreviated,
                                 TimeStyle::shortened};
    const auto product = LocalizedMessage::verbatim("iPhone15,2");
    const auto unknownState = backup::evidenceSnapshotStateUnknown();
    expectEntries({
        {backup::sourceTitle(), "core.deviceBackup.source.title", "Device backups", {}},
        {backup::evidenceMetadataOnly(), "core.deviceBackup.evidence.metadataOnly",
         "Metadata only — this is not a restore test.", {}},
        {backup::backupName(""), "core.deviceBackup.backup.name", " backup", {Argument::text("")}},
        {backup::evidenceDevice("Anna's iPhone", product, "17.5"), "core.deviceBackup.evidence.device",
         "Device: Anna's iPhone (iPhone15,2), iOS 17.5",
         {Argument::text("Anna's iPhone"), Argument::message(product), Argument::text("17.5")}},
        {backup::evidenceSnapshotState(unknownState), "core.deviceBackup.evidence.snapshotState",
         "Snapshot state: unknown", {Argument::message(unknownState)}},
    });
    // The date keeps its styles and its English rendering beside the text.
    const auto stored = Argument::date(lastBackup);
    expectEntries({
        {backup::evidenceLastBackup(lastBackup), "core.deviceBackup.evidence.lastBackup",
         "Last backup: " + stored.english(), {stored}},
    });
    EXPECT_FALSE(stored.english().empty());
}

}  // namespace
}  // namespace qm
