/*
 * Pins the fixed table the provider works from, with its assistants, their order, folders and
 * groups, and the helper that joins a title with a folder name. Other tests pick assistants by
 * index, so a new order breaks them as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/providers/assistant/AssistantStorageProvider.h"
#include "core/scan/ProviderRegistry.h"

namespace qm {
namespace {

using Provider = AssistantStorageProvider;

TEST(AssistantStorageTableTest, FourAssistantsInScanOrderWithTheirGroups) {
    std::vector<std::string> names;
    std::vector<std::size_t> groupCounts;
    for (const auto& assistant : Provider::assistants()) {
        names.push_back(assistant.name);
        groupCounts.push_back(assistant.groups.size());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Codex", "Claude Code", "Kimi Code", "Aside"}));
    // Aside has no groups, so its subfolders are treated as unknown and judged by size.
    EXPECT_EQ(groupCounts, (std::vector<std::size_t>{12, 12, 5, 0}));
    EXPECT_EQ(Provider::assistantFolderNames(), (std::set<std::string>{".codex", ".claude", ".kimi-code", ".aside"}));
    EXPECT_EQ(Provider().descriptor(), ProviderRegistry::descriptor("assistantStorage"));
}

// The lookup is exact: "Sessions" does not find "sessions", and the leading dot makes .tmp a
// different group from tmp.
TEST(AssistantStorageTableTest, GroupsAreFoundByExactName) {
    const auto& codex = Provider::assistants().at(0).groups;
    EXPECT_EQ(codex.at("sessions").title.english, "Conversations");
    EXPECT_FALSE(codex.contains("Sessions"));
    EXPECT_EQ(codex.at(".tmp").title.english, "Staging files");
    EXPECT_EQ(codex.at("tmp").title.english, "Temporary files");
    const auto& claude = Provider::assistants().at(1).groups;
    // Two folder names share one description, so a change to either has to be made to both.
    EXPECT_EQ(claude.at("todos"), claude.at("tasks"));
    EXPECT_EQ(Provider::assistants().at(2).groups.at("oauth").purpose.english,
              "What signs Kimi Code in, also when the file is empty.");
}

TEST(AssistantStorageTableTest, TitleWithDetailAddsTheDetailInParentheses) {
    const auto& title = Provider::assistants().at(0).groups.at("memories").title;
    const LocalizedMessage named = Provider::titleWithDetail(title, "memories");
    EXPECT_EQ(named.key, "@joined");
    EXPECT_EQ(named.english, "Memories (memories)");
    // An empty detail is not treated specially; the parentheses stay.
    EXPECT_EQ(Provider::titleWithDetail(title, "").english, "Memories ()");
}

}  // namespace
}  // namespace qm
