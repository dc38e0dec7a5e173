/*
 * Runs whole scans of the assistant folders over a temporary tree and compares the rows and
 * coverage they emit. A test fills the tree below a made-up home, adjusts the scope or the context
 * fields, scans, and then reads the candidates and coverage collected through emit(). The scope
 * has to be set before fields() is called, because that is where it enters the context. Together
 * the tests pin the order of the rows, the reasons for passing over a folder, and the points at
 * which cancelling takes effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/concurrency/CancellationError.h"
#include "core/providers/assistant/AssistantStorageProvider.h"
#include "support/FixtureTree.h"
#include "support/Thrown.h"
#include "tests/core/protection/ProtectionTestSupport.h"
#include "tests/core/providers/ProviderEvents.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using Strings = std::vector<std::string>;

// Home is a folder inside the tree rather than the tree itself, so a test can also put things
// outside the home, such as the target of a link.
struct AssistantRun : testing::ProviderEvents {
    testing::FixtureTree tree;
    ScanScope scope;

    AssistantRun() {
        tree.folder("home");
        // The provider emits nothing without this, so it is on by default and the first test turns
        // it off.
        scope.includeAdvancedReview = true;
    }
    std::string home() const { return tree.path("home").string(); }
    ScanContextFields fields() const { return testing::contextFields(home(), scope); }
    void scan(const ScanContext& context) { AssistantStorageProvider().scan(context, emit()); }
    void scan() { scan(ScanContext(fields())); }

    // Names in the order the rows were emitted, duplicates included, so comparing the whole list
    // checks order and completeness at once.
    Strings names() const {
        Strings result;
        for (const auto& candidate : candidates) result.push_back(candidate.name.english);
        return result;
    }
    Strings ids() const {
        Strings result;
        for (const auto& candidate : candidates) result.push_back(candidate.id.rawValue);
        return result;
    }
    // Builds the path without a trailing slash, which is also the form expected when the exclusion
    // was written with one.
    LocationCoverage notScanned(const std::string& folder, LocalizedMessage reason) const {
        return {home() + "/" + folder, "assistantStorage", {LocationStatus::NotScanned{std::move(reason)}}, 0};
    }
};

// Neither case leaves a coverage entry: a missing assistant folder is passed over silently. The
// first run does have a .codex folder, so the scope alone explains its silence.
TEST(AssistantStorageScanTest, NothingWithoutTheAdvancedReviewOrWithoutFolders) {
    AssistantRun off;
    off.scope.includeAdvancedReview = false;
    off.tree.file("home/.codex/config.toml", "x");
    off.scan();
    EXPECT_TRUE(off.candidates.empty());
    EXPECT_TRUE(off.coverage.empty());

    AssistantRun none;
    none.scan();
    EXPECT_TRUE(none.candidates.empty());
    EXPECT_TRUE(none.coverage.empty());
}

// The total comes first, then the subfolders with a row of their own by name, then the small
// folders together, the databases, and the remaining files.
TEST(AssistantStorageScanTest, CodexFolderRowsComeInTheirFixedOrder) {
    AssistantRun run;
    run.tree.file("home/.codex/a-small/notes.txt", 10);
    // Belongs to no known group, but its 2,000,000 bytes exceed the limit of 1,000,000, so it gets
    // its own row; a-small, with 10 bytes, does not.
    run.tree.file("home/.codex/b-large/blob", 2'000'000);
    // Empty, yet it keeps its own row because its name is a known group; size matters for unknown
    // folders alone.
    run.tree.folder("home/.codex/memories");
    run.tree.file("home/.codex/sessions/one.jsonl", 10);
    run.tree.file("home/.codex/tmp/x", 3);
    run.tree.file("home/.codex/config.toml", "a = 1\n");
    run.tree.file("home/.codex/auth.json", "{}");
    run.tree.file("home/.codex/history.jsonl", "{}\n");
    run.tree.file("home/.codex/logs.sqlite", 100);
    run.tree.file("home/.codex/logs.sqlite-wal", 50);
    // A link is treated as a file, even when it points to a folder. With config.toml, auth.json
    // and history.jsonl it makes up the 4 other files.
    run.tree.symlink("home/.codex/linked", "b-large");
    run.scan();

    const std::string codex = run.home() + "/.codex";
    ASSERT_EQ(run.coverage.size(), 1U);
    EXPECT_EQ(run.coverage[0].path, codex);
    EXPECT_TRUE(std::holds_alternative<LocationStatus::Scanned>(run.coverage[0].status.value));
    EXPECT_EQ(run.names(), (Strings{"Codex — all data", "b-large", "Memories (memories)", "Conversations (sessions)",
                                    "Temporary files (tmp)", "1 smaller folder", "Databases (2 files)",
                                    "Settings, sign-in and other files (4)"}));
    const std::string info = "info:assistant:" + codex;
    EXPECT_EQ(run.ids(), (Strings{info, info + "/b-large", info + "/memories", info + "/sessions", info + "/tmp",
                                  info + "#small", info + "#databases", info + "#files"}));
    for (const auto& row : run.candidates) {
        EXPECT_FALSE(row.isSelectable()) << row.name.english;
        EXPECT_EQ(row.providerID, "assistantStorage");
        EXPECT_EQ(row.group, "Codex");
    }
    // The database and its -wal companion are added: 100 + 50 bytes.
    EXPECT_EQ(run.candidates[6].size.logical, ByteCount{150});
    EXPECT_EQ(run.candidates[7].summary.english,
              "Files directly in .codex: settings, sign-in, histories and markers. They are measured, never opened.");
    EXPECT_EQ(run.candidates[7].consequence.english, "Codex could lose its settings or sign you out.");
    // The small folder itself counts as a folder beside its one file.
    EXPECT_EQ(run.candidates[5].evidence.at(0).detail->english, "1 file, 1 folder");
}

// The total is emitted even when there is nothing in it, while the combined rows are left out when
// they would be empty.
TEST(AssistantStorageScanTest, EmptyFolderGivesOnlyItsTotal) {
    AssistantRun run;
    run.tree.folder("home/.aside");
    run.scan();
    EXPECT_EQ(run.coverage.size(), 1U);
    EXPECT_EQ(run.names(), (Strings{"Aside — all data"}));
}

TEST(AssistantStorageScanTest, LinksFilesAndExclusionsOfAssistantFolders) {
    AssistantRun run;
    // A plain file under an assistant's folder name gives neither a row nor coverage, which is why
    // coverage starts with .claude.
    run.tree.file("home/.codex", "not a folder");
    run.tree.file("elsewhere/big", 50'000);
    // The target holds a real file, so following the link would show up as rows for Claude Code.
    run.tree.symlink("home/.claude", run.tree.path("elsewhere"));
    run.tree.folder("home/.kimi-code/bin");
    run.tree.file("home/.aside/runtime/x", 10);
    run.tree.file("home/.aside/models/y", 10);
    // The first path excludes an assistant folder as a whole, the second just a subfolder, so
    // .aside is still scanned. Both the "~" and a trailing slash have to be understood.
    run.scope.excludedPaths = {"~/.kimi-code/", "~/.aside/models"};
    run.scan();
    EXPECT_EQ(run.coverage.at(0),
              run.notScanned(".claude", {"core.hidden.coverage.symlink", "A symbolic link; not followed.", {}}));
    EXPECT_EQ(run.coverage.at(1),
              run.notScanned(".kimi-code", {"core.hidden.coverage.excluded", "Excluded from scanning.", {}}));
    EXPECT_EQ(run.coverage.at(2).path, run.home() + "/.aside");
    EXPECT_EQ(run.coverage.size(), 3U);
    // The excluded subfolder is neither counted nor shown; the other one is counted as small.
    EXPECT_EQ(run.names(), (Strings{"Aside — all data", "1 smaller folder"}));

    AssistantRun everything;
    everything.tree.folder("home/.codex");
    everything.tree.folder("home/.aside");
    // Excluding the home covers the folders below it; they are still reported, but without rows.
    everything.scope.excludedPaths = {"~"};
    everything.scan();
    EXPECT_EQ(everything.coverage.size(), 2U);
    EXPECT_TRUE(everything.candidates.empty());
}

TEST(AssistantStorageScanTest, FoldersOutsideTheGrantAreNotMeasured) {
    AssistantRun run;
    run.tree.folder("home/.codex/sessions");
    run.tree.symlink("home/.claude", "/tmp");
    ScanContextFields fields = run.fields();
    // The granted folder lies beside the home, so both assistant folders are outside it. The link
    // is still reported as a link, which shows that this check comes before the one for the grant.
    fields.grantedRoots = std::vector<std::string>{run.tree.path("other").string()};
    run.scan(ScanContext(std::move(fields)));
    EXPECT_EQ(run.coverage,
              (std::vector<LocationCoverage>{
                  run.notScanned(
                      ".codex",
                      {"core.hidden.coverage.outsideGrant", "Outside the folder you gave Tide Well access to.", {}}),
                  run.notScanned(".claude", {"core.hidden.coverage.symlink", "A symbolic link; not followed.", {}})}));
    EXPECT_TRUE(run.candidates.empty());
}

// In each assistant an entry bears the name of a known group without being a folder: oauth is a
// file and sessions a link. Both are counted among the other files, and the group's row does not
// appear.
TEST(AssistantStorageScanTest, OnlyRealSubfoldersAreLookedUpAmongTheGroups) {
    AssistantRun run;
    run.tree.file("home/.kimi-code/oauth", "");
    run.tree.file("home/.codex/real/x", 3);
    run.tree.symlink("home/.codex/sessions", "real");
    run.scan();
    EXPECT_EQ(run.names(), (Strings{"Codex — all data", "1 smaller folder", "Settings, sign-in and other files (1)",
                                    "Kimi Code — all data", "Settings, sign-in and other files (1)"}));
}

TEST(AssistantStorageScanTest, ProtectionReasonsOfTheSubfolderBecomeEvidence) {
    AssistantRun run;
    run.tree.file("home/.claude/projects/a.jsonl", 10);
    ScanContextFields fields = run.fields();
    // One rule for the projects folder takes the place of the default protection, so exactly one
    // reason is expected.
    fields.protection =
        ProtectionEngine(ProtectionProfile{}, {testing::alwaysKeep(run.home() + "/.claude/projects")}, run.home());
    run.scan(ScanContext(std::move(fields)));
    const Candidate& projects = run.at(run.home() + "/.claude/projects");
    // The size line comes first and the protection reason after it.
    ASSERT_EQ(projects.evidence.size(), 2U);
    EXPECT_TRUE(std::holds_alternative<EvidenceSource::ProtectionProfile>(projects.evidence[1].source.value));
    ASSERT_TRUE(projects.protection());
    EXPECT_TRUE(projects.protection()->isProtected);
    // The reason is the same message in both places, not a second wording of it.
    EXPECT_EQ(projects.evidence[1].title, projects.protection()->reasons.at(0));
}

TEST(AssistantStorageScanTest, CancellationEndsTheScanBeforeAnyFolderIsMeasured) {
    AssistantRun run;
    run.tree.folder("home/.codex/sessions");
    const ScanContext context(run.fields());
    // Cancelled before the scan starts, so not even the coverage of the first folder may come out.
    context.control->cancel();
    testing::thrown<CancellationError>([&] { run.scan(context); });
    EXPECT_TRUE(run.candidates.empty());
    EXPECT_TRUE(run.coverage.empty());
}

TEST(AssistantStorageScanTest, CancellationDuringTheSubfoldersStopsBeforeTheNext) {
    AssistantRun run;
    // Small and unknown, so it is folded into the combined row and emits none of its own; memories
    // is therefore the second row.
    run.tree.folder("home/.codex/a");
    run.tree.folder("home/.codex/memories");
    run.tree.folder("home/.codex/sessions");
    const ScanContext context(run.fields());
    auto emit = [&](ScanEvent event) {
        // The event has to be collected before the check, because the count below includes the row
        // just emitted.
        run.emit()(event);
        // The first subfolder's row: the scan must stop before it walks the next one.
        if (run.candidates.size() == 2) context.control->cancel();
    };
    testing::thrown<CancellationError>([&] { AssistantStorageProvider().scan(context, emit); });
    // Besides sessions, the combined row for the small folder is missing too, as it would have
    // come after the subfolders.
    EXPECT_EQ(run.names(), (Strings{"Codex — all data", "Memories (memories)"}));
}

}  // namespace
}  // namespace qm
