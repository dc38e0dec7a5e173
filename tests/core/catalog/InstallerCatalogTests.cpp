/*
 * Compares the messages for installers, archives, installer packages and large locations with
 * their expected key, English and arguments. Most rows are literal tables handed to expectEntries;
 * the last test loops over pairs of counts and builds its expected arguments from them. Messages
 * used as arguments are made first and then serve both the call and the expectation, so a row
 * shows that they were passed on unchanged.
 */
#include <gtest/gtest.h>

#include "core/catalog/L.h"
#include "tests/core/catalog/ExpectedEntry.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;

using testing::expectEntries;

// Punctuation around a value belongs to the wording, not to the argument: archiveKindsExtension(1,
// "zip") reads "1 .zip" but stores "1" and "zip". The possessive in "Tower's" is added the same
// way.
TEST(InstallerCatalog, StaticAndParametricTexts) {
    // Passed as a message, so it must come back as a message argument. The versions "2.1" and
    // "2.0" further down are passed as strings and come back as text arguments.
    const auto version = LocalizedMessage::verbatim("4.37.1");
    expectEntries({
        {L::core::installer::sourceTitle(), "core.installer.source.title", "Installers & updaters", {}},
        {L::core::installer::recreatabilityByApp(),
         "core.installer.recreatability.byApp",
         "Yes — re-downloaded by the app.",
         {}},
        {L::core::installer::downloadSummary(),
         "core.installer.download.summary",
         "A downloaded installer. Installers are often re-downloadable, but some vendors remove old versions.",
         {}},
        {L::core::installer::downloadSummarySameVersion("Docker"),
         "core.installer.download.summary.sameVersion",
         "An installer for Docker; the same version is installed. That alone does not prove it is redundant.",
         {Argument::text("Docker")}},
        {L::core::installer::downloadUncertaintyNoInstalledApp("Setup"),
         "core.installer.download.uncertainty.noInstalledApp",
         "No installed app matched 'Setup'. Keep it if it is hard to obtain again.",
         {Argument::text("Setup")}},
        {L::core::installer::downloadEvidenceInstalledNewer("Docker", version),
         "core.installer.download.evidence.installedNewer",
         "Installed Docker 4.37.1 is newer than this download",
         {Argument::text("Docker"), Argument::message(version)}},
        {L::core::installer::sparkleSummary("Tower"),
         "core.installer.sparkle.summary",
         "Update packages downloaded by Tower's updater. The app itself and its data are elsewhere.",
         {Argument::text("Tower")}},
        {L::core::installer::updaterRestrictionNewerDownloaded("2.1", "2.0"),
         "core.installer.updater.restriction.newerDownloaded",
         "Downloaded 2.1 is newer than installed 2.0. Finish the update first, or discard the download.",
         {Argument::text("2.1"), Argument::text("2.0")}},
        {L::core::installer::archiveKindsExtension(std::int64_t{1}, "zip"),
         "core.installer.archive.kinds.extension",
         "1 .zip",
         {Argument::text("1"), Argument::text("zip")}},
        {L::core::largeLocation::sourceTitle(), "core.largeLocation.source.title", "Large locations (read-only)", {}},
        {L::core::largeLocation::evidenceMeasuredSize("12.4 GB"),
         "core.largeLocation.evidence.measuredSize",
         "Measured allocated size: 12.4 GB",
         {Argument::text("12.4 GB")}},
    });
}

// The singular can change more than the noun: for archiveGeneralSummary, 1 gives "1 entry was
// listed" and 0 gives "0 entries were listed". The count stays the first argument in both,
// including where the singular text could have spelled it out without a number.
TEST(InstallerCatalog, CountedTextsStoreTheCountInEveryForm) {
    // This reason is a whole sentence with its own full stop. It is inserted unchanged, which is
    // why the expected summaries have a full stop just before the closing bracket.
    const auto reason = L::core::protection::rulePresetsReason();
    // Not every entry here changes its wording with the count: packageProtectedSummary puts the
    // number in brackets after "protected items", and that plural stays for 1.
    expectEntries({
        {L::core::installer::archiveGeneralSummary(1),
         "core.installer.archive.general.summary",
         "A general archive, not an installer. Its 1 entry was listed without extracting; nothing protected was found.",
         {Argument::text("1")}},
        {L::core::installer::archiveGeneralSummary(0),
         "core.installer.archive.general.summary",
         "A general archive, not an installer. Its 0 entries were listed without extracting; nothing protected was "
         "found.",
         {Argument::text("0")}},
        {L::core::installer::archiveProtectedSummary(1, "Lead.fxp", reason),
         "core.installer.archive.protected.summary",
         "The archive contains 1 protected item (e.g. Lead.fxp: Preset, patch or MIDI file.). It is kept.",
         {Argument::text("1"), Argument::text("Lead.fxp"), Argument::message(reason)}},
        {L::core::installer::archiveKindsNoExtension(1),
         "core.installer.archive.kinds.noExtension",
         "1 file without extension",
         {Argument::text("1")}},
        {L::core::installer::packageListedEvidence(2),
         "core.installer.package.listed.evidence",
         "Installer package; its 2 payload paths were listed and none is protected",
         {Argument::text("2")}},
        {L::core::installer::packageProtectedSummary(std::int64_t{1}, "Kontakt", reason),
         "core.installer.package.protected.summary",
         "An installer that installs protected items (1, e.g. Kontakt: Preset, patch or MIDI file.). It is kept.",
         {Argument::text("1"), Argument::text("Kontakt"), Argument::message(reason)}},
        {L::core::largeLocation::evidenceHardLinks(-1),
         "core.largeLocation.evidence.hardLinks",
         "-1 hard-linked files counted once",
         {Argument::text("-1")}},
    });
}

// Two counts share one text, so each noun has to look at its own number.
TEST(InstallerCatalog, FileAndFolderCountsChooseTheirNounsApart) {
    struct Row {
        std::int64_t files;
        std::int64_t folders;
        std::string english;
    };
    // The mixed rows matter most: with 1 and 3, or 2 and 1, a noun that followed the other count
    // would come out wrong, while 1 and 1 or 0 and 0 could not show it. The 12000 row fixes that
    // digits are not grouped.
    const Row rows[] = {
        {1, 1, "1 file, 1 folder"},  {0, 0, "0 files, 0 folders"},         {1, 3, "1 file, 3 folders"},
        {2, 1, "2 files, 1 folder"}, {12000, 2, "12000 files, 2 folders"},
    };
    for (const auto& row : rows) {
        // Each row is a table of its own, so the trace shows the same key for all of them; the
        // English in a failure tells which pair of counts it was. std::to_string writes plain
        // digits, matching the ungrouped text.
        expectEntries({{L::core::largeLocation::evidenceCounts(row.files, row.folders),
                        "core.largeLocation.evidence.counts",
                        row.english,
                        {Argument::text(std::to_string(row.files)), Argument::text(std::to_string(row.folders))}}});
    }
}

}  // namespace
}  // namespace qm
