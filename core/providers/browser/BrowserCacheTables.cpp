/*
 * Supplies the fixed names that steer the browser scan, and turns folder listings into profile
 * lists and folder names into labels. Each table is a function-local static returned by const
 * reference, so a reference into it stays valid for the whole scan; every application step relies
 * on that for its row. A listing passes through numberedProfileFolders into profileList, which
 * puts the fixed names in front. cacheLabel covers the names in the cache folder tables, so a name
 * added to one of them needs a branch there too, or the user sees the raw folder name.
 */
#include "core/providers/browser/BrowserCacheTables.h"

#include <initializer_list>
#include <string_view>

#include "core/catalog/L.h"

namespace qm::BrowserCacheTables {

const std::vector<KnownApp>& knownApps() {
    using enum KnownApp::Layout;
    // The columns are name, layout, folder under Application Support, folders under Caches,
    // updater folders relative to the home folder, executable fragments and model folders inside
    // the support folder. The paths are joined as they stand: updater entries therefore begin with
    // "Library/", while the others must not. A row without a support folder counts as present only
    // through its Caches folders.
    static const std::vector<KnownApp> apps{
        {"Google Chrome",
         chromium,
         "Google/Chrome",
         {"Google/Chrome"},
         {},
         {"Google Chrome.app/"},
         {"OptGuideOnDeviceModel"}},
        {"Chromium", chromium, "Chromium", {"Chromium"}, {}, {"Chromium.app/"}, {}},
        {"Brave Browser",
         chromium,
         "BraveSoftware/Brave-Browser",
         {"BraveSoftware/Brave-Browser"},
         {},
         {"Brave Browser.app/"},
         {}},
        {"Microsoft Edge", chromium, "Microsoft Edge", {"Microsoft Edge"}, {}, {"Microsoft Edge.app/"}, {}},
        {"Arc", chromium, "Arc/User Data", {"Arc"}, {}, {"Arc.app/"}, {}},
        {"Aside",
         chromium,
         "Aside",
         {"Aside"},
         {"Library/Application Support/Aside/AsideUpdater/crx_cache",
          "Library/Application Support/Aside/aside_component_crx_cache"},
         {"Aside.app/"},
         {}},
        {"Comet",
         chromium,
         "Comet",
         {"Comet", "ai.perplexity.CometUpdater"},
         {"Library/Application Support/Perplexity/CometUpdater/crx_cache"},
         {"Comet.app/", "ai.perplexity.comet"},
         {}},
        {"Cursor", electron, "Cursor", {"com.todesktop.230313mzl4w4u92"}, {}, {"Cursor.app/"}, {}},
        {"Antigravity",
         electron,
         "Antigravity",
         {"com.google.antigravity", "antigravity-updater"},
         {},
         {"Antigravity.app/"},
         {}},
        {"Antigravity IDE",
         electron,
         "Antigravity IDE",
         {"com.google.antigravity-ide"},
         {},
         {"Antigravity IDE.app/"},
         {}},
        {"Visual Studio Code", electron, "Code", {"com.microsoft.VSCode"}, {}, {"Visual Studio Code.app/"}, {}},
        {"Slack", electron, "Slack", {"com.tinyspeck.slackmacgap"}, {}, {"Slack.app/"}, {}},
        {"Discord", electron, "discord", {"com.hnc.Discord"}, {}, {"Discord.app/"}, {}},
        {"Notion", electron, "Notion", {"notion.id"}, {}, {"Notion.app/"}, {}},
        {"Figma", electron, "Figma", {"com.figma.Desktop"}, {}, {"Figma.app/"}, {}},
        {"HitPaw FotorPea", flat, std::nullopt, {"HitPawFotorPea"}, {}, {"HitPaw"}, {}},
    };
    return apps;
}

// Tried whether or not a listing contains them, so these profiles are still probed when the folder
// could not be listed.
const std::vector<std::string>& profileFolders() {
    static const std::vector<std::string> names{"Default", "Guest Profile", "System Profile"};
    return names;
}

// The spelling matters beyond the path: BrowserCandidateTemplate::supportProfileCache picks the
// rule from parts of these names.
const std::vector<std::string>& profileCacheFolders() {
    static const std::vector<std::string> names{"Cache",           "Code Cache",    "GPUCache",    "DawnGraphiteCache",
                                                "DawnWebGPUCache", "GrShaderCache", "ShaderCache", "GraphiteDawnCache"};
    return names;
}

const std::vector<std::string>& topLevelCacheFolders() {
    static const std::vector<std::string> names{"GraphiteDawnCache", "GPUPersistentCache",  "ShaderCache",
                                                "GrShaderCache",     "component_crx_cache", "extensions_crx_cache",
                                                "GPUCache",          "DawnGraphiteCache",   "DawnWebGPUCache"};
    return names;
}

const std::vector<std::string>& electronCacheFolders() {
    static const std::vector<std::string> names{
        "Cache",           "Code Cache",    "CachedData",  "CachedExtensionVSIXs", "GPUCache", "DawnGraphiteCache",
        "DawnWebGPUCache", "GrShaderCache", "ShaderCache", "CachedProfilesData"};
    return names;
}

// One existing entry is enough to mark a profile, and the search stops at the first hit, so the
// order changes only the number of lookups.
const std::vector<std::string>& profileDataMarkers() {
    static const std::vector<std::string> names{"Cookies",        "Login Data",
                                                "History",        "Bookmarks",
                                                "Preferences",    "Secure Preferences",
                                                "Web Data",       "IndexedDB",
                                                "Local Storage",  "Session Storage",
                                                "Service Worker", "Extensions",
                                                "Sessions",       "Local Extension Settings",
                                                "Sync Data",      "Network"};
    return names;
}

std::vector<std::string> numberedProfileFolders(const std::vector<MeasuredEntry>& entries) {
    // The listing is in canonical order of its paths, which share the folder's prefix.
    std::vector<std::string> names;
    for (const MeasuredEntry& entry : entries) {
        // Keeps the last path component: ".../Chromium/Profile 2" gives "Profile 2". Without a
        // slash rfind returns npos, npos + 1 wraps to 0, and the whole path is kept.
        std::string name = entry.path.substr(entry.path.rfind('/') + 1);
        // The trailing space is part of the test: "Profiles" does not match. None of the fixed
        // profile names begins this way either, so profileList cannot name one of them twice.
        if (name.starts_with("Profile ")) names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> profileList(const std::vector<MeasuredEntry>& listing) {
    std::vector<std::string> profiles = profileFolders();
    // The loop keeps the returned vector alive until it ends, so its strings can be moved out. A
    // listing with "Profile 1" gives "Default", "Guest Profile", "System Profile", "Profile 1".
    for (std::string& name : numberedProfileFolders(listing)) profiles.push_back(std::move(name));
    return profiles;
}

LocalizedMessage cacheLabel(const std::string& folderName) {
    namespace browser = L::core::browser;
    // Compares whole names, case included, unlike the substring tests that choose rules in
    // BrowserCandidateTemplate.
    const auto isOneOf = [&folderName](std::initializer_list<std::string_view> names) {
        for (const std::string_view name : names) {
            if (folderName == name) return true;
        }
        return false;
    };
    if (folderName == "Cache") return browser::cacheLabelPage();
    if (folderName == "Code Cache") return browser::cacheLabelCode();
    if (folderName == "CachedData") return browser::cacheLabelCachedData();
    if (folderName == "CachedExtensionVSIXs") return browser::cacheLabelCachedExtensionPackages();
    if (folderName == "CachedProfilesData") return browser::cacheLabelCachedProfileData();
    if (isOneOf({"GPUCache", "GPUPersistentCache"})) return browser::cacheLabelGpu();
    if (isOneOf({"DawnGraphiteCache", "DawnWebGPUCache", "GraphiteDawnCache", "GrShaderCache", "ShaderCache"})) {
        // Five folders share this message, so the folder name goes into it to tell their rows
        // apart; the extension update label below does the same for its two.
        return browser::cacheLabelShader(folderName);
    }
    if (isOneOf({"component_crx_cache", "extensions_crx_cache"})) return browser::cacheLabelExtensionUpdate(folderName);
    return LocalizedMessage::verbatim(folderName);
}

}  // namespace qm::BrowserCacheTables
