/*
 * Holds the fixed descriptions of the four assistants: the folder each one uses, its texts, and
 * the subfolders that have texts of their own. The table is assembled from the three map builders
 * on the first call of assistants(), and assistantFolderNames reads its names from there.
 * titleWithDetail joins a title with a folder name, which keeps apart rows whose groups share a
 * title.
 */
#include "core/catalog/L.h"
#include "core/providers/assistant/AssistantStorageProvider.h"

namespace qm {

namespace {

namespace as = L::core::assistant;

// Keys are subfolder names, and each value is title, purpose and impact in that order. Punctuation
// counts: ".tmp" and "tmp" are two groups with different texts. Some messages are shared, so
// rewording groupLostImpact also changes the task rows of Claude Code.
std::map<std::string, AssistantGroup> codexGroups() {
    return {
        {"sessions", {as::groupConversationsTitle(), as::codexSessionsPurpose(), as::groupConversationsImpact()}},
        {"archived_sessions",
         {as::codexArchivedSessionsTitle(), as::codexArchivedSessionsPurpose(), as::groupLostImpact()}},
        {"packages", {as::codexPackagesTitle(), as::codexPackagesPurpose(), as::codexPackagesImpact()}},
        {"plugins", {as::groupPluginsTitle(), as::codexPluginsPurpose(), as::codexPluginsImpact()}},
        {"computer-use", {as::codexComputerUseTitle(), as::codexComputerUsePurpose(), as::codexComputerUseImpact()}},
        {"memories", {as::codexMemoriesTitle(), as::codexMemoriesPurpose(), as::codexMemoriesImpact()}},
        {"cache", {as::codexCacheTitle(), as::codexCachePurpose(), as::codexCacheImpact()}},
        {".tmp", {as::codexStagingTitle(), as::codexStagingPurpose(), as::codexStagingImpact()}},
        {"tmp", {as::codexTmpTitle(), as::codexTmpPurpose(), as::codexTmpImpact()}},
        {"skills", {as::groupSkillsTitle(), as::codexSkillsPurpose(), as::codexSkillsImpact()}},
        {"rules", {as::codexRulesTitle(), as::codexRulesPurpose(), as::groupLostImpact()}},
        {"shell_snapshots",
         {as::groupShellSnapshotsTitle(), as::codexShellSnapshotsPurpose(), as::groupShellSnapshotsImpact()}},
    };
}

// Each assistant has its own map because one name can need different texts: "sessions" has its own
// title here, while Codex and Kimi Code use the conversations title for it. The shell snapshot
// folder has a hyphen here and an underscore for Codex.
std::map<std::string, AssistantGroup> claudeCodeGroups() {
    const AssistantGroup tasks{as::claudeCodeTasksTitle(), as::claudeCodeTasksPurpose(), as::groupLostImpact()};
    return {
        {"projects", {as::claudeCodeProjectsTitle(), as::claudeCodeProjectsPurpose(), as::claudeCodeProjectsImpact()}},
        {"jobs", {as::claudeCodeJobsTitle(), as::claudeCodeJobsPurpose(), as::claudeCodeJobsImpact()}},
        {"file-history",
         {as::claudeCodeFileHistoryTitle(), as::claudeCodeFileHistoryPurpose(), as::claudeCodeFileHistoryImpact()}},
        {"plugins", {as::claudeCodePluginsTitle(), as::claudeCodePluginsPurpose(), as::claudeCodePluginsImpact()}},
        {"skills", {as::groupSkillsTitle(), as::claudeCodeSkillsPurpose(), as::claudeCodeSkillsImpact()}},
        {"todos", tasks},
        {"tasks", tasks},
        {"shell-snapshots",
         {as::groupShellSnapshotsTitle(), as::claudeCodeShellSnapshotsPurpose(), as::groupShellSnapshotsImpact()}},
        {"paste-cache",
         {as::claudeCodePasteCacheTitle(), as::claudeCodePasteCachePurpose(), as::claudeCodePasteCacheImpact()}},
        {"sessions", {as::claudeCodeSessionsTitle(), as::claudeCodeSessionsPurpose(), as::groupSessionsBreakImpact()}},
        {"daemon", {as::claudeCodeDaemonTitle(), as::claudeCodeDaemonPurpose(), as::groupSessionsBreakImpact()}},
        {"backups", {as::claudeCodeBackupsTitle(), as::claudeCodeBackupsPurpose(), as::claudeCodeBackupsImpact()}},
    };
}

// "credentials" and "oauth" share a title but differ in purpose and impact, so the added folder
// name matters here too.
std::map<std::string, AssistantGroup> kimiCodeGroups() {
    return {
        {"bin", {as::kimiCodeBinTitle(), as::kimiCodeBinPurpose(), as::kimiCodeBinImpact()}},
        {"sessions", {as::groupConversationsTitle(), as::kimiCodeSessionsPurpose(), as::groupConversationsImpact()}},
        {"credentials", {as::groupSignInTitle(), as::kimiCodeCredentialsPurpose(), as::kimiCodeCredentialsImpact()}},
        {"oauth", {as::groupSignInTitle(), as::kimiCodeOauthPurpose(), as::kimiCodeOauthImpact()}},
        {"updates", {as::kimiCodeUpdatesTitle(), as::kimiCodeUpdatesPurpose(), as::kimiCodeUpdatesImpact()}},
    };
}

}  // namespace

// Callers share this one table by reference and must not expect a fresh copy. Aside has an empty
// map, so none of its subfolders has a known group.
const std::vector<AssistantStorageProvider::Assistant>& AssistantStorageProvider::assistants() {
    // A function-local static: built once, even when several scans ask first at the same time.
    static const std::vector<Assistant> table{
        {"Codex", ".codex", as::codexPurpose(), as::codexImpact(), codexGroups()},
        {"Claude Code", ".claude", as::claudeCodePurpose(), as::claudeCodeImpact(), claudeCodeGroups()},
        {"Kimi Code", ".kimi-code", as::kimiCodePurpose(), as::kimiCodeImpact(), kimiCodeGroups()},
        {"Aside", ".aside", as::asidePurpose(), as::asideImpact(), {}},
    };
    return table;
}

// Taken from the table, so a new assistant is included without a change here. The set sorts the
// names, ".aside" first, and does not keep scan order.
std::set<std::string> AssistantStorageProvider::assistantFolderNames() {
    std::set<std::string> names;
    for (const auto& assistant : assistants()) names.insert(assistant.folder);
    return names;
}

// The separator is empty because the second piece already begins with a space; the detail goes in
// verbatim, as folder names are not translated.
LocalizedMessage AssistantStorageProvider::titleWithDetail(const LocalizedMessage& title, const std::string& detail) {
    return LocalizedMessage::joined({title, LocalizedMessage::verbatim(" (" + detail + ")")}, "");
}

}  // namespace qm
