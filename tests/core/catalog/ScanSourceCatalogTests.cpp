#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/catalog/L.h"

namespace qm {
namespace {

using Argument = LocalizedMessage::Argument;

// One catalog call and the key, English text and arguments it must yield.
struct Row {
    LocalizedMessage made;
    std::string key;
    std::string english;
    std::vector<Argument> arguments;
};

void expectRows(const std::vector<Row>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.made.key, row.key);
        EXPECT_EQ(row.made.english, row.english);
        EXPECT_EQ(row.made.arguments, row.arguments);
    }
}

TEST(ScanSourceCatalog, ActionsRunnerTexts) {
    namespace runner = L::core::actionsRunner;
    expectRows({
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
    expectRows({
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

}  // namespace
}  // namespace qm
