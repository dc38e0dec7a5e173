/*
 * Builds the built-in protection profile from fixed lists of folders, names and extensions, and
 * answers two small questions beside it. profile() turns each list into rules through the matcher
 * helpers and collects them in a RuleList, whose order becomes the profile's order. That order
 * matters where rules overlap, because lookups such as InsideRules::firstMatch and
 * GlobRules::firstMatch return the earliest match and with it the reason given. Folder lists below
 * the home folder are relative and get the home path in front, while system folders are absolute
 * already.
 */
#include "core/protection/MusicProductionProfile.h"

#include <set>
#include <string>
#include <utility>

#include "core/base/NameText.h"
#include "core/base/NeedleSet.h"
#include "core/base/UnicodeText.h"
#include "core/base/WordSet.h"
#include "core/catalog/L.h"

namespace qm {
namespace {

namespace reasons = L::core::protection;

// Folders below the home folder that hold music production content.
constexpr std::array<std::string_view, 25> homeMusicFolders{
    "Music",
    "Splice",
    "Local Documents/Sample Packs",
    "Local Documents/Cubase Projects",
    "Local Documents/Music Downloads",
    "Documents/Native Instruments",
    "Documents/Music Production",
    "Documents/Pro Tools",
    "Documents/Backup Center",
    "Documents/Audiotent",
    "Library/Audio",
    "Library/Application Support/Dreamtonics",
    "Library/Application Support/com.splice.Splice",
    "Library/Cableguys",
    "Library/Application Support/Native Instruments",
    "Library/Application Support/Steinberg",
    "Library/Application Support/Avid",
    "Library/Application Support/Ableton",
    "Library/Application Support/Arturia",
    "Library/Application Support/Propellerhead Software",
    "Library/Application Support/Spectrasonics",
    "Library/Application Support/Waves Audio",
    "Library/Application Support/Celemony",
    "Library/Application Support/Sonarworks",
    "Library/Preferences/Ableton",
};

// System-wide folders of installed instruments, samples and plug-ins.
constexpr std::array<std::string_view, 16> systemMusicFolders{
    "/Library/Audio",
    "/Library/Application Support/Native Instruments",
    "/Library/Application Support/Steinberg",
    "/Library/Application Support/Superior Drummer",
    "/Library/Application Support/UJAM",
    "/Library/Application Support/Universal Audio",
    "/Library/Application Support/iZotope",
    "/Library/Application Support/Avid",
    "/Library/Application Support/Propellerhead Software",
    "/Library/Application Support/Spectrasonics",
    "/Library/Application Support/Waves",
    "/Library/Application Support/FabFilter",
    "/Users/Shared/NBPL",
    "/Users/Shared/Native Instruments",
    "/Users/Shared/Steinberg",
    "/Users/Shared/UJAM",
};

// Credential, key and licence locations below the home folder.
constexpr std::array<std::string_view, 18> credentialFolders{
    ".ssh",
    ".gnupg",
    ".aws",
    ".config/gh",
    ".docker/config.json",
    ".netrc",
    ".npmrc",
    ".pypirc",
    "Library/Keychains",
    "Library/Application Support/Bitwarden",
    "Library/Application Support/1Password",
    "Library/Group Containers/2BUA8C4S2C.com.1password",
    "Downloads/License",
    "Downloads/Licenses",
    "Documents/Licenses",
    ".superdesign",
    ".claude.json",
    ".claude.json.backup",
};

// AI assistant data, history, runtimes and caches below the home folder.
constexpr std::array<std::string_view, 22> assistantFolders{
    ".codex",
    ".claude",
    ".agents",
    ".kimi-code",
    ".aside",
    ".gemini",
    ".cache/codex-runtimes",
    "Library/Application Support/Claude",
    "Library/Application Support/Claude Code",
    "Library/Caches/com.anthropic.claudefordesktop",
    "Library/Caches/com.anthropic.claude-code",
    "Library/Application Support/com.openai.chat",
    "Library/Caches/com.openai.chat",
    "Library/Caches/com.openai.codex",
    "Library/Application Support/ChatGPT",
    "Library/Containers/com.openai.chat",
    "Library/Application Support/Codex",
    "Library/Application Support/Kimi",
    "Library/Logs/Claude",
    "Library/Preferences/com.anthropic.claudefordesktop.plist",
    "Library/HTTPStorages/com.openai.chat",
    "Library/HTTPStorages/com.anthropic.claudefordesktop",
};

// Names of the builder resources of the Lyre-to-Loom project.
constexpr std::array<std::string_view, 5> builderResourceNames{
    "lyre-to-loom", "lyre_to_loom", "lyretoloom", "lyre-sequence-loom", "lyre to loom",
};

// The system's own data stores on every volume, as stored (the needles are lower case).
constexpr std::array<std::string_view, 3> systemDataStoreNames{
    ".Spotlight-V100",
    ".DocumentRevisions-V100",
    ".fseventsd",
};

// Copies the words into owned strings in a set, so a word listed twice counts once and the matcher
// does not depend on the list it came from.
template <class Words>
std::set<std::string> setOf(const Words& words) {
    return std::set<std::string>(std::begin(words), std::end(words));
}

// Collects rules in the order they are added, filling in what the built-in ones share: none is
// marked as user defined, and unless told otherwise a rule is enabled and applies everywhere.
class RuleList {
public:
    void add(std::string id, ProtectionCategory category, ProtectionMatcher matcher, LocalizedMessage reason,
             RuleContext context = RuleContext::everywhere, bool isEnabled = true) {
        rules_.push_back(ProtectionRule{.id = std::move(id),
                                        .category = category,
                                        .matcher = std::move(matcher),
                                        .reason = std::move(reason),
                                        .isUserDefined = false,
                                        .isEnabled = isEnabled,
                                        .context = context});
    }

    // Moves the rules out, so it is called once, after the last add.
    std::vector<ProtectionRule> take() { return std::move(rules_); }

private:
    std::vector<ProtectionRule> rules_;
};

// Takes any of the fixed lists whatever its length, since each array size is a type of its own.
ProtectionMatcher extensions(const auto& words) { return {ProtectionMatcher::FileExtension{setOf(words)}}; }
ProtectionMatcher nameFragments(std::set<std::string> words) {
    return {ProtectionMatcher::NameContains{std::move(words)}};
}
// Covers a folder with what lies below it, and serves for single files too; exact() below is for
// one path alone.
ProtectionMatcher prefix(std::string path) { return {ProtectionMatcher::PathPrefix{std::move(path)}}; }
ProtectionMatcher exact(std::string path) { return {ProtectionMatcher::ExactPath{std::move(path)}}; }
ProtectionMatcher glob(std::string pattern) { return {ProtectionMatcher::Glob{std::move(pattern)}}; }
ProtectionMatcher dockerResource(std::string pattern) {
    return {ProtectionMatcher::DockerResource{std::move(pattern)}};
}

}  // namespace

// Adds the rules group by group. Ids made from a list entry carry the list's own prefix, so
// "MP-home:Music" cannot clash with an id from another list; changing the text of an entry changes
// its rule's id as well.
ProtectionProfile MusicProductionProfile::profile(std::string_view home) {
    // Dropped because inHome adds its own "/": "/Users/me/" and "Music" give "/Users/me/Music",
    // not a path with "//" that would match nothing when compared as text. A home of "/" becomes
    // empty and gives "/Music".
    if (home.ends_with('/')) home.remove_suffix(1);
    // Captures the home path by value, so it must come after the trimming above.
    const auto inHome = [home](std::string_view relative) { return std::string(home) + "/" + std::string(relative); };
    using Category = ProtectionCategory;
    RuleList rules;

    rules.add("MP-audio-ext", Category::musicProduction, extensions(audioExtensions), reasons::ruleAudioFilesReason());
    rules.add("MP-library-ext", Category::musicProduction, extensions(sampleLibraryExtensions),
              reasons::ruleSoundLibrariesReason());
    rules.add("MP-preset-ext", Category::musicProduction, extensions(presetExtensions), reasons::rulePresetsReason());
    // The same list feeds isMusicContextFolder. An extension added to it marks folders holding
    // such a file as music work, unless it is listed in ambiguousExtensions too.
    rules.add("MP-project-ext", Category::musicProduction, extensions(dawProjectExtensions),
              reasons::ruleDawProjectsReason());
    rules.add(std::string(pluginExtensionRuleID), Category::audioPlugins, extensions(pluginExtensions),
              reasons::rulePluginBundlesReason());
    // The words are shared with isMusicContextFolder, which looks for them as whole words in a
    // folder's name. The rule carries its own context in place of the default that applies
    // everywhere.
    rules.add(std::string(vendorNamesRuleID), Category::musicProduction, nameFragments(setOf(musicFolderNames)),
              reasons::ruleVendorFolderNamesReason(), RuleContext::vendorNames);
    for (const std::string_view folder : homeMusicFolders) {
        rules.add("MP-home:" + std::string(folder), Category::musicProduction, prefix(inHome(folder)),
                  reasons::ruleMusicFolderReason(folder));
    }
    // Absolute paths, used as they stand. They are filed under audio plug-ins, unlike the home
    // folders above.
    for (const std::string_view folder : systemMusicFolders) {
        rules.add("MP-system:" + std::string(folder), Category::audioPlugins, prefix(std::string(folder)),
                  reasons::ruleSystemPluginFolderReason(folder));
    }
    // The one rule that stays off until the user switches it on.
    rules.add("MP-archive-hints", Category::uncertainArchive, glob("*[Pp]reset*.zip"),
              reasons::rulePresetArchivesReason(), RuleContext::everywhere, false);

    rules.add("VID-ext", Category::video, extensions(videoExtensions), reasons::ruleVideoOriginalsReason());
    rules.add("VID-motion-ext", Category::video, extensions(motionTemplateExtensions),
              reasons::ruleMotionTemplateReason());
    rules.add("VID-motion-templates", Category::video, prefix(inHome("Movies/Motion Templates.localized")),
              reasons::ruleMotionTemplatesFolderReason());
    rules.add("VID-motion-templates2", Category::video, prefix(inHome("Movies/Motion Templates")),
              reasons::ruleMotionTemplatesFolderReason());
    rules.add("BK-mobilesync", Category::deviceBackups, prefix(inHome("Library/Application Support/MobileSync")),
              reasons::ruleDeviceBackupsReason());

    // Some entries are files, such as ".netrc". A prefix rule fits them as well, because a target
    // that is not exact holds its own path besides what lies below it.
    for (const std::string_view folder : credentialFolders) {
        rules.add("CR-home:" + std::string(folder), Category::credentials, prefix(inHome(folder)),
                  reasons::ruleCredentialFolderReason(folder));
    }
    rules.add("CR-ext", Category::credentials, extensions(credentialExtensions), reasons::ruleCredentialFilesReason());
    rules.add("CR-names", Category::credentials, nameFragments(setOf(credentialFolderNames)),
              reasons::ruleCredentialNamesReason(), RuleContext::credentialNames);
    // Needs a "/" before the name: "/work/app/.env" matches, "/work/app/my.env" does not.
    rules.add("CR-env", Category::credentials, glob("*/.env"), reasons::ruleEnvironmentFilesReason());
    // Takes the variants with a further suffix, such as ".env.local", which the pattern above
    // misses because it must end at ".env".
    rules.add("CR-env2", Category::credentials, glob("*/.env.*"), reasons::ruleEnvironmentFilesReason());

    for (const std::string_view folder : assistantFolders) {
        rules.add("AI-home:" + std::string(folder), Category::assistantData, prefix(inHome(folder)),
                  reasons::ruleAssistantFolderReason(folder));
    }
    // The "*" on each side of the word also crosses "/", so the pattern matches a container with
    // the word in its name and the paths inside it.
    rules.add("AI-group-openai", Category::assistantData, glob(inHome("Library/Group Containers/*openai*")),
              reasons::ruleChatGPTSharedContainerReason());
    rules.add("AI-group-anthropic", Category::assistantData, glob(inHome("Library/Group Containers/*anthropic*")),
              reasons::ruleClaudeSharedContainerReason());
    // Matches the folder itself but nothing in it, since the pattern ends at the name. The next
    // rule needs a "/" after the name and so takes the contents; together they cover both, each
    // with its own reason.
    rules.add("AI-project-claude", Category::assistantData, glob("*/.claude"),
              reasons::ruleProjectClaudeConfigurationReason());
    rules.add("AI-project-claude2", Category::assistantData, glob("*/.claude/*"),
              reasons::ruleProjectClaudeDataReason());
    rules.add("AI-project-codex", Category::assistantData, glob("*/.codex/*"), reasons::ruleProjectCodexDataReason());
    rules.add("AI-project-codex-dir", Category::assistantData, glob("*/.codex"),
              reasons::ruleProjectCodexConfigurationReason());

    rules.add("DEV-lyre-to-loom-names", Category::developmentResources, nameFragments(setOf(builderResourceNames)),
              reasons::ruleLyreToLoomResourcesReason());
    rules.add("DEV-docker-lyre-to-loom", Category::developmentResources, dockerResource("*lyre-to-loom*"),
              reasons::ruleLyreToLoomDockerBuilderReason());
    rules.add("DEV-docker-swift", Category::developmentResources, dockerResource("swift:*"),
              reasons::ruleLyreToLoomSwiftImageReason());

    // The two installers also lie in the folder protected below. Their exact rules stand first so
    // that a search in order reports the reason for the file before the one for the folder.
    rules.add("FILE-updd-1", Category::explicitFile, exact(inHome("Downloads/UPDD/UPDD_07_01_199.dmg")),
              reasons::ruleUpddDriverInstallerReason());
    rules.add("FILE-updd-2", Category::explicitFile, exact(inHome("Downloads/UPDD/upddui.dmg")),
              reasons::ruleUpddUIInstallerReason());
    rules.add("FILE-updd-dir", Category::explicitFile, prefix(inHome("Downloads/UPDD")),
              reasons::ruleUpddInstallersFolderReason());

    for (const std::string_view store : systemDataStoreNames) {
        // The id and the reason keep the stored spelling, while the needle is lowered:
        // ".Spotlight-V100" is searched for as ".spotlight-v100". A needle left in mixed case
        // would not be found in a lowered name.
        rules.add("SYS-" + std::string(store), Category::system, nameFragments({lowercased(store)}),
                  reasons::ruleSystemDataStoreReason(store));
    }
    // On macOS "/var" is a symbolic link to "/private/var"; the rule names the real folder.
    rules.add("SYS-vm", Category::system, prefix("/private/var/vm"), reasons::ruleSwapAndSleepImageReason());
    rules.add("SYS-system", Category::system, prefix("/System"), reasons::ruleSystemVolumeReason());
    rules.add("SYS-docker-raw", Category::system, nameFragments({"docker.raw"}),
              reasons::ruleDockerVirtualDiskReason());

    // The fixed name stored here is what displayName later recognises.
    return ProtectionProfile{.name = std::string(name), .rules = rules.take()};
}

// Asks for two things: an archive or container extension, and a music hint. The hint may stand
// anywhere in the given text, inside a longer word or in a folder part if a path is given.
bool MusicProductionProfile::archiveLooksMusicRelated(std::string_view fileName) {
    // Both lists are joined into one set on the first call, so each later call makes a single
    // lookup.
    static const WordSet archiveAndContainerExtensions = [] {
        std::vector<std::string_view> both(archiveExtensions.begin(), archiveExtensions.end());
        both.insert(both.end(), containerExtensions.begin(), containerExtensions.end());
        return WordSet(both);
    }();
    const std::string lowered = lowercased(fileName);
    // Reads the extension from the last component, so a dot in a folder's name cannot supply it:
    // for "Kits.zip/readme" the name looked at is "readme".
    if (!archiveAndContainerExtensions.contains(nameExtension(lastPathComponent(lowered)))) return false;
    return fixedNeedleSet<musicArchiveHints>().anyOccursIn(lowered);
}

// The built-in profile is known by its stored name and shown with a localised one. A profile of
// another name is shown exactly as it is called.
LocalizedMessage MusicProductionProfile::displayName(const ProtectionProfile& profile) {
    if (profile.name == name) return reasons::profileName();
    return LocalizedMessage::verbatim(profile.name);
}

}  // namespace qm
