/*
 * Builds the plug-in and application folder paths from a home folder and an optional system root.
 * locations() makes both canonical, and the other functions append fixed suffixes without
 * normalising again, so they expect locations made that way. rootsForFormat lists the folders of
 * one format; roots joins those lists and removes repeated paths. The rest maps formats and host
 * families to extensions, names and notes.
 */
#include "core/plugins/PluginFolders.h"

#include <algorithm>
#include <set>

#include "core/base/TextPieces.h"
#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/fs/PathPolicy.h"
#include "core/model/AllCases.h"

namespace qm::PluginFolders {

namespace {

constexpr std::string_view dataVolume = "/System/Volumes/Data";

// The folder's name below Audio/Plug-Ins. AAX gives none, which is what sends rootsForFormat to
// its Avid branch.
std::optional<std::string_view> folderName(PluginFormat format) {
    switch (format) {
        case PluginFormat::vst2:
            return "VST";
        case PluginFormat::vst3:
            return "VST3";
        case PluginFormat::au:
            return "Components";
        case PluginFormat::clap:
            return "CLAP";
        case PluginFormat::aax:
            break;
    }
    return std::nullopt;
}

}  // namespace

std::string_view bundleExtension(PluginFormat format) {
    switch (format) {
        case PluginFormat::vst2:
            return "vst";
        case PluginFormat::vst3:
            return "vst3";
        case PluginFormat::aax:
            return "aaxplugin";
        case PluginFormat::au:
            return "component";
        case PluginFormat::clap:
            return "clap";
    }
    // Reached only by a value that no case names; the empty text then stands for no extension.
    return {};
}

// Only the input is lowercased, so bundleExtension has to keep returning lower case. "VST3" finds
// vst3; ".vst3", with its dot, finds nothing.
std::optional<PluginFormat> formatFromBundleExtension(std::string_view extension) {
    const std::string lower = lowercased(extension);
    for (const PluginFormat format : allCases<PluginFormat>()) {
        if (lower == bundleExtension(format)) return format;
    }
    return std::nullopt;
}

PluginLocations locations(const std::string& home, std::optional<std::string> systemRoot) {
    return {canonicalPath(home), systemRoot ? std::optional(canonicalPath(*systemRoot)) : std::nullopt};
}

PluginLocations locations(const std::string& home) { return locations(home, "/"); }

std::string canonicalPath(std::string_view path) {
    std::string result = PathPolicy::normalized(path).value_or(std::string(path));
    // The volume itself is handled apart, because cutting off the prefix would leave an empty
    // path.
    if (result == dataVolume) return "/";
    // The slash test keeps the prefix from matching part of a longer name:
    // "/System/Volumes/Data/Library" becomes "/Library", while "/System/Volumes/Database" stays as
    // it is.
    if (result.starts_with(dataVolume) && result.size() > dataVolume.size() && result[dataVolume.size()] == '/') {
        return result.substr(dataVolume.size());
    }
    return result;
}

std::string homeLibrary(const PluginLocations& locations) { return locations.home + "/Library"; }

std::optional<std::string> systemLibrary(const PluginLocations& locations) {
    const auto& systemRoot = locations.systemRoot;
    if (!systemRoot) return std::nullopt;
    // The root "/" is handled apart to avoid a double slash: "/" gives "/Library", "/Volumes/Test"
    // gives "/Volumes/Test/Library".
    return *systemRoot == "/" ? "/Library" : *systemRoot + "/Library";
}

// Without a system root, AAX has no folders at all and the other formats keep only their user
// folder.
std::vector<PluginRoot> rootsForFormat(const PluginLocations& locations, PluginFormat format) {
    const auto system = systemLibrary(locations);
    std::vector<PluginRoot> found;
    if (const auto name = folderName(format)) {
        const std::string plugIns = std::string("/Audio/Plug-Ins/") + std::string(*name);
        if (system) found.push_back({format, PluginRootScope::system, *system + plugIns, false});
        found.push_back({format, PluginRootScope::user, homeLibrary(locations) + plugIns, false});
    } else if (system) {
        const std::string avid = *system + "/Application Support/Avid/Audio";
        found.push_back({format, PluginRootScope::system, avid + "/Plug-Ins", false});
        found.push_back({format, PluginRootScope::system, avid + "/Plug-Ins (Unused)", true});
    }
    return found;
}

std::vector<PluginRoot> roots(const PluginLocations& locations) {
    std::vector<PluginRoot> all;
    for (const PluginFormat format : allCases<PluginFormat>()) {
        std::ranges::move(rootsForFormat(locations, format), std::back_inserter(all));
    }
    // User paths are collected in a pass of their own, because a system folder comes before the
    // user folder of the same format and would otherwise win. With home and system root both
    // "/Users/me", the two VST folders share one path and the user one is kept.
    std::set<std::string> userPaths;
    for (const PluginRoot& root : all) {
        if (root.scope == PluginRootScope::user) userPaths.insert(root.path);
    }
    std::vector<PluginRoot> kept;
    std::set<std::string> keptPaths;
    for (PluginRoot& root : all) {
        if (root.scope == PluginRootScope::system && userPaths.contains(root.path)) continue;
        // insert reports false for a path already kept, so the first of several equal paths stays.
        // The path is copied into the set before the root is moved away.
        if (!keptPaths.insert(root.path).second) continue;
        kept.push_back(std::move(root));
    }
    return kept;
}

std::vector<std::string> applicationFolders(const PluginLocations& locations) {
    const auto& systemRoot = locations.systemRoot;
    std::vector<std::string> folders;
    if (systemRoot) folders.push_back(*systemRoot == "/" ? "/Applications" : *systemRoot + "/Applications");
    folders.push_back(locations.home + "/Applications");
    return folders;
}

// "/Users/me" counts 2. For the system scope a missing system root is taken as "/", which gives 0.
std::int64_t baseComponentCount(const PluginLocations& locations, PluginRootScope scope) {
    const std::string base = scope == PluginRootScope::user ? locations.home : locations.systemRoot.value_or("/");
    if (base == "/") return 0;
    return static_cast<std::int64_t>(nonEmptyPieces(base, '/').size());
}

// Takes the English text out of the catalog message, so the name is the same in every display
// language.
std::string displayName(DAWFamily family) {
    switch (family) {
        case DAWFamily::abletonLive:
            return L::plugins::dawNameAbletonLive().english;
        case DAWFamily::cubaseNuendo:
            return L::plugins::dawNameCubaseNuendo().english;
        case DAWFamily::bitwigStudio:
            return L::plugins::dawNameBitwigStudio().english;
        case DAWFamily::flStudio:
            return L::plugins::dawNameFlStudio().english;
        case DAWFamily::logicPro:
            return L::plugins::dawNameLogicPro().english;
        case DAWFamily::reaper:
            return L::plugins::dawNameReaper().english;
        case DAWFamily::proTools:
            return L::plugins::dawNameProTools().english;
        case DAWFamily::fenderStudioPro:
            return L::plugins::dawNameFenderStudioPro().english;
    }
    return {};
}

std::optional<LocalizedMessage> note(DAWFamily family) {
    if (family == DAWFamily::fenderStudioPro) return L::plugins::dawNoteFenderStudioPro();
    return std::nullopt;
}

}  // namespace qm::PluginFolders
