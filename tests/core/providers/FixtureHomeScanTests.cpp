/*
 * Runs one scan over a fixture home on disk and gathers the candidates' locations in a set, which
 * drops order and repeats, so the checks ask only whether a location was reported.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/providers/DefaultProviders.h"
#include "support/FixtureTree.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

// The default sources over a home that holds a runner, an archive with a verified copy and an
// assistant folder: each of those three sources reports what is there.
TEST(FixtureHomeScanTest, RunnerArchiveAndAssistantSourcesReportTheirItems) {
    testing::FixtureTree tree;
    tree.file("home/actions-runner/run.sh", "#!/bin/sh\n");
    tree.file("home/actions-runner/bin/Runner.Listener.deps.json", "\"Runner.Listener/2.312.0\"");
    // The listener's file names 2.312.0, so this folder of 2.311.0 is the one expected among the
    // results; the 2.312.0 folder is created but not checked.
    tree.file("home/actions-runner/externals.2.311.0/node", 100);
    tree.folder("home/actions-runner/externals.2.312.0");
    tree.file("home/Taxes (Archive)/2019.pdf", std::string(5000, 't'));
    // Same size and bytes as the file in the archive folder, but under the scope's destination
    // root: the copy in Taxes must be reported and this one must not.
    tree.file("home/Backup/2019.pdf", std::string(5000, 't'));
    tree.file("home/.claude/projects/a.jsonl", 10);
    ScanScope scope;
    scope.includeAdvancedReview = true;
    scope.verifyDuplicates = true;
    scope.archiveDestinationRoots = {"~/Backup"};
    scope.enabledProviders = {"actionsRunner", "archiveDuplicates", "assistantStorage"};
    const std::string home = tree.path("home").string();
    ScanContextFields fields = testing::contextFields(home, scope);
    fields.protection = ProtectionEngine(ProtectionProfile{}, {}, home);
    const ScanResults results =
        testing::scanResults(ProviderRegistry::defaultProviders(), ScanContext(std::move(fields)));

    std::set<std::string> locations;
    for (const auto& candidate : results.current()) locations.insert(candidate.location);
    EXPECT_TRUE(locations.contains(home + "/actions-runner/externals.2.311.0"));
    EXPECT_TRUE(locations.contains(home + "/Taxes (Archive)/2019.pdf"));
    EXPECT_FALSE(locations.contains(home + "/Backup/2019.pdf"));
    EXPECT_TRUE(locations.contains(home + "/.claude/projects"));
}

}  // namespace
}  // namespace qm
