/*
 * Pins the lookup tables and small naming functions behind the browser cache scan, so that a
 * changed entry, spelling or position shows up as a failed comparison. The application table is
 * flattened to one text line per row by a local helper and compared by index, while the
 * folder-name lists are compared whole, order included. Profile discovery runs over a real
 * directory listing taken from a fixture tree. The label tests check the exact message for a
 * folder name and then that the listed cache folders have a catalog label at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/providers/browser/BrowserCacheTables.h"
#include "core/scan/SourceListing.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

using Strings = std::vector<std::string>;

// One row of the application table as a line: name | layout | support folder | cache folders |
// updater caches | executable fragments | model folders; "-" for nothing, lists joined by ", ".
std::string line(const KnownApp& app) {
    // The separator is added once text already holds something, so {"a", "b"} becomes "a, b" and a
    // single item stays bare. An empty list gives "-", which keeps the columns of a row countable.
    const auto list = [](const Strings& items) {
        std::string text;
        for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
        return text.empty() ? std::string("-") : text;
    };
    // Indexed by the numeric value of the layout, so the names must stand in the order in which
    // the enum declares its values. A new layout needs its name added here at the matching
    // position.
    const char* layouts[] = {"chromium", "electron", "flat"};
    // A row without a support folder prints the same "-" as an empty list; the flat row at the end
    // of the table shows this.
    return app.name + " | " + layouts[static_cast<int>(app.layout)] + " | " + app.appSupportDir.value_or("-") + " | " +
           list(app.cacheDirs) + " | " + list(app.updaterCaches) + " | " + list(app.executableFragments) + " | " +
           list(app.modelDirs);
}

TEST(BrowserCacheTablesTest, KnownApplicationsRowByRow) {
    const Strings expected{
        "Google Chrome | chromium | Google/Chrome | Google/Chrome | - | Google Chrome.app/ | OptGuideOnDeviceModel",
        "Chromium | chromium | Chromium | Chromium | - | Chromium.app/ | -",
        "Brave Browser | chromium | BraveSoftware/Brave-Browser | BraveSoftware/Brave-Browser | - | "
        "Brave Browser.app/ | -",
        "Microsoft Edge | chromium | Microsoft Edge | Microsoft Edge | - | Microsoft Edge.app/ | -",
        "Arc | chromium | Arc/User Data | Arc | - | Arc.app/ | -",
        "Aside | chromium | Aside | Aside | Library/Application Support/Aside/AsideUpdater/crx_cache, "
        "Library/Application Support/Aside/aside_component_crx_cache | Aside.app/ | -",
        "Comet | chromium | Comet | Comet, ai.perplexity.CometUpdater | "
        "Library/Application Support/Perplexity/CometUpdater/crx_cache | Comet.app/, ai.perplexity.comet | -",
        "Cursor | electron | Cursor | com.todesktop.230313mzl4w4u92 | - | Cursor.app/ | -",
        "Antigravity | electron | Antigravity | com.google.antigravity, antigravity-updater | - | Antigravity.app/ | -",
        "Antigravity IDE | electron | Antigravity IDE | com.google.antigravity-ide | - | Antigravity IDE.app/ | -",
        "Visual Studio Code | electron | Code | com.microsoft.VSCode | - | Visual Studio Code.app/ | -",
        "Slack | electron | Slack | com.tinyspeck.slackmacgap | - | Slack.app/ | -",
        "Discord | electron | discord | com.hnc.Discord | - | Discord.app/ | -",
        "Notion | electron | Notion | notion.id | - | Notion.app/ | -",
        "Figma | electron | Figma | com.figma.Desktop | - | Figma.app/ | -",
        "HitPaw FotorPea | flat | - | HitPawFotorPea | - | HitPaw | -",
    };
    const auto& apps = BrowserCacheTables::knownApps();
    // Checked first and fatally, because the loop runs to the size of the real table and uses the
    // same index on expected. Rows are numbered from 1 in the failure text.
    ASSERT_EQ(apps.size(), expected.size());
    for (std::size_t row = 0; row < apps.size(); ++row) EXPECT_EQ(line(apps[row]), expected[row]) << "row " << row + 1;
    // Two calls must return the same object, so a reference into the table stays usable after the
    // call that produced it.
    EXPECT_EQ(&apps, &BrowserCacheTables::knownApps());
}

TEST(BrowserCacheTablesTest, NameListsInTheirOrder) {
    // The order matters beyond this list: profileList puts these three names ahead of the numbered
    // profiles.
    EXPECT_EQ(BrowserCacheTables::profileFolders(), (Strings{"Default", "Guest Profile", "System Profile"}));
    EXPECT_EQ(BrowserCacheTables::profileCacheFolders(),
              (Strings{"Cache", "Code Cache", "GPUCache", "DawnGraphiteCache", "DawnWebGPUCache", "GrShaderCache",
                       "ShaderCache", "GraphiteDawnCache"}));
    // Some names stand in several lists at different positions: GraphiteDawnCache is first here
    // and last among the profile folders. Each list is therefore maintained on its own, and an
    // entry added to one does not reach the others.
    EXPECT_EQ(BrowserCacheTables::topLevelCacheFolders(),
              (Strings{"GraphiteDawnCache", "GPUPersistentCache", "ShaderCache", "GrShaderCache", "component_crx_cache",
                       "extensions_crx_cache", "GPUCache", "DawnGraphiteCache", "DawnWebGPUCache"}));
    EXPECT_EQ(BrowserCacheTables::electronCacheFolders(),
              (Strings{"Cache", "Code Cache", "CachedData", "CachedExtensionVSIXs", "GPUCache", "DawnGraphiteCache",
                       "DawnWebGPUCache", "GrShaderCache", "ShaderCache", "CachedProfilesData"}));
    // None of these names occurs in the three cache lists above. Keep it that way, since a name in
    // both would count as user data and as cache at once.
    EXPECT_EQ(BrowserCacheTables::profileDataMarkers(),
              (Strings{"Cookies", "Login Data", "History", "Bookmarks", "Preferences", "Secure Preferences", "Web Data",
                       "IndexedDB", "Local Storage", "Session Storage", "Service Worker", "Extensions", "Sessions",
                       "Local Extension Settings", "Sync Data", "Network"}));
}

TEST(BrowserCacheTablesTest, NumberedProfilesAreNamesBeginningWithProfileInPlainOrder) {
    testing::FixtureTree tree;
    tree.folder("support/Profile 2");
    tree.folder("support/Profile 10");
    tree.folder("support/Profile 1");
    tree.folder("support/Profiles");
    tree.folder("support/profile 3");
    // Leading space, lower case and the missing space in "Profiles" each keep a folder out: the
    // name has to start with "Profile " exactly.
    tree.folder("support/ Profile 5");
    // A plain file and a link to a missing target still count, because the name decides and not
    // the kind of entry.
    tree.file("support/Profile 3.txt", 1);
    tree.symlink("support/Profile 4", "missing");
    const auto listing = SourceListing::listOrEmpty(tree.path("support").string());
    // Text order, not numeric order: "Profile 10" comes before "Profile 2" because '1' sorts
    // before '2'.
    EXPECT_EQ(BrowserCacheTables::numberedProfileFolders(listing),
              (Strings{"Profile 1", "Profile 10", "Profile 2", "Profile 3.txt", "Profile 4"}));
    EXPECT_EQ(BrowserCacheTables::profileList(listing),
              (Strings{"Default", "Guest Profile", "System Profile", "Profile 1", "Profile 10", "Profile 2",
                       "Profile 3.txt", "Profile 4"}));
    // The fixed names are returned even for an empty listing, so their presence in the result does
    // not show that the folders exist.
    EXPECT_EQ(BrowserCacheTables::profileList({}), (Strings{"Default", "Guest Profile", "System Profile"}));
}

TEST(BrowserCacheTablesTest, CacheLabels) {
    struct Case {
        std::string folder;
        std::string key;
        std::string english;
        // True where the label text contains the folder name, which the message must then also
        // carry as an argument.
        bool folderIsArgument;
    };
    // Different folders may share a key: GPUCache and GPUPersistentCache both read "GPU cache".
    // Matching is exact, so lower-case "cache" is unknown and comes back as its own text, like the
    // last entry.
    const std::vector<Case> cases{
        {"Cache", "core.browser.cacheLabel.page", "Page cache", false},
        {"Code Cache", "core.browser.cacheLabel.code", "Code cache", false},
        {"CachedData", "core.browser.cacheLabel.cachedData", "Cached data", false},
        {"CachedExtensionVSIXs", "core.browser.cacheLabel.cachedExtensionPackages", "Cached extension packages", false},
        {"CachedProfilesData", "core.browser.cacheLabel.cachedProfileData", "Cached profile data", false},
        {"GPUCache", "core.browser.cacheLabel.gpu", "GPU cache", false},
        {"GPUPersistentCache", "core.browser.cacheLabel.gpu", "GPU cache", false},
        {"DawnGraphiteCache", "core.browser.cacheLabel.shader", "Shader cache (DawnGraphiteCache)", true},
        {"DawnWebGPUCache", "core.browser.cacheLabel.shader", "Shader cache (DawnWebGPUCache)", true},
        {"GraphiteDawnCache", "core.browser.cacheLabel.shader", "Shader cache (GraphiteDawnCache)", true},
        {"GrShaderCache", "core.browser.cacheLabel.shader", "Shader cache (GrShaderCache)", true},
        {"ShaderCache", "core.browser.cacheLabel.shader", "Shader cache (ShaderCache)", true},
        {"component_crx_cache", "core.browser.cacheLabel.extensionUpdate",
         "Extension update cache (component_crx_cache)", true},
        {"extensions_crx_cache", "core.browser.cacheLabel.extensionUpdate",
         "Extension update cache (extensions_crx_cache)", true},
        {"cache", "", "cache", false},
        {"HitPawFotorPea", "", "HitPawFotorPea", false},
    };
    for (const auto& [folder, key, english, folderIsArgument] : cases) {
        std::vector<LocalizedMessage::Argument> arguments;
        if (folderIsArgument) arguments.push_back(LocalizedMessage::Argument::text(folder));
        EXPECT_EQ(BrowserCacheTables::cacheLabel(folder), LocalizedMessage(key, english, arguments)) << folder;
    }
}

TEST(BrowserCacheTablesTest, EveryListedCacheFolderHasACatalogLabel) {
    // Ties the lists to the labels: a folder added to one of these lists without a label of its
    // own would come back verbatim and fail here. The loop goes over pointers because a braced
    // list of the vectors themselves would copy them.
    for (const auto* list : {&BrowserCacheTables::profileCacheFolders(), &BrowserCacheTables::topLevelCacheFolders(),
                             &BrowserCacheTables::electronCacheFolders()}) {
        for (const auto& folder : *list) EXPECT_FALSE(BrowserCacheTables::cacheLabel(folder).isVerbatim()) << folder;
    }
}

}  // namespace
}  // namespace qm
