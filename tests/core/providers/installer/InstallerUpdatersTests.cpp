/*
 * Checks the two passes of InstallerProvider that look for updates already downloaded by updaters:
 * the Sparkle download folders, and a set of known updater caches with staged updates. Each test
 * lays out cache folders in a fixture home, registers installed and downloaded apps in the
 * inventory, runs one pass and reads the candidates back by path. The main concern is the
 * comparison of installed and downloaded versions, which decides whether a row carries a pending
 * update restriction. As the inventory is copied into the context, apps must be registered before
 * the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/concurrency/CancellationError.h"
#include "support/Thrown.h"
#include "tests/core/providers/installer/InstallerFixtureHome.h"

namespace qm {
namespace {

using testing::InstallerFixtureHome;

// It starts with a slash so that it can follow the name of a cache folder directly.
const std::string sparkleDownloads = "/org.sparkle-project.Sparkle/PersistentDownloads";

class InstallerUpdatersTest : public ::testing::Test {
protected:
    InstallerFixtureHome home;

    // An app bundle in the fixture, known to the inventory by its path only.
    void downloadedApp(const std::string& relative, const std::string& name, std::optional<std::string> version) {
        // The ten bytes of filler merely make the bundle folder exist on disk; name and version
        // come from the inventory entry added next.
        home.tree.file("home/" + relative + "/Contents/Info.plist", 10);
        home.apps.push_back(InstalledApp{std::nullopt, name, std::move(version), std::nullopt, home.at(relative)});
    }
    std::vector<std::string> pendingUpdates(const Candidate& candidate) const {
        std::vector<std::string> messages;
        for (const Restriction& restriction : candidate.restrictions()) {
            // A restriction holds one of several kinds, and get_if returns null for the others,
            // which are skipped. The messages keep the order of the restrictions.
            if (const auto* pending = std::get_if<Restriction::PendingUpdate>(&restriction.value)) {
                messages.push_back(pending->message.english);
            }
        }
        return messages;
    }
};

// Three downloads are set against the installed 2.0. All of them are listed as evidence, but only
// 2.1 and 2.2 are newer, so 1.9 adds no pending update.
TEST_F(InstallerUpdatersTest, SparkleDownloadsBesideTheInstalledApp) {
    home.install("Editor", "2.0", "com.example.Editor");
    const std::string caches = "Library/Caches/";
    downloadedApp(caches + "com.example.Editor" + sparkleDownloads + "/1/Editor.app", "Editor", "2.1");
    downloadedApp(caches + "com.example.Editor" + sparkleDownloads + "/2/Editor.app", "Editor", "2.2");
    downloadedApp(caches + "com.example.Editor" + sparkleDownloads + "/3/Editor.app", "Editor", "1.9");
    home.tree.file("home/" + caches + "org.unknown.Tool" + sparkleDownloads + "/update.zip", 10);
    // Here the last path component is a plain file instead of a folder, and it is still reported.
    home.tree.file("home/" + caches + "org.plain.File/org.sparkle-project.Sparkle/PersistentDownloads", 10);
    // A cache without a Sparkle folder is passed over and must be absent from the locations.
    home.tree.file("home/" + caches + "com.example.Other/cache.db", 10);
    home.tree.file("elsewhere" + sparkleDownloads + "/update.zip", 10);
    // Three steps up from home/Library/Caches is the root of the tree, so the link does lead to a
    // Sparkle folder. No row is expected for it, which shows that linked cache folders are not
    // followed.
    home.tree.symlink("home/" + caches + "com.example.Linked", "../../../elsewhere");
    const auto events = home.run(InstallerProvider::scanSparkleDownloads);

    const std::string editorPath = home.at(caches + "com.example.Editor" + sparkleDownloads);
    // The rows come in the order of the folder names, not in the order in which the files were
    // made.
    EXPECT_EQ(events.locations(),
              (std::vector<std::string>{editorPath, home.at(caches + "org.plain.File" + sparkleDownloads),
                                        home.at(caches + "org.unknown.Tool" + sparkleDownloads)}));
    const Candidate& editor = events.at(editorPath);
    EXPECT_EQ(editor.name.english, "Downloaded updates for Editor");
    EXPECT_EQ(editor.group, "App updaters");
    EXPECT_EQ(editor.itemClass, ItemClass::reviewFirst);
    EXPECT_EQ(testing::leadingTitles(editor.evidence, 5),
              (std::vector<std::string>{"Sparkle updater download folder for Editor", "Installed: 2.0",
                                        "Downloaded: Editor 2.1", "Downloaded: Editor 2.2", "Downloaded: Editor 1.9"}));
    EXPECT_EQ(pendingUpdates(editor),
              (std::vector<std::string>{
                  "A newer version (2.1) is downloaded but not installed. Finish the update first, or discard the "
                  "download.",
                  "A newer version (2.2) is downloaded but not installed. Finish the update first, or discard the "
                  "download."}));
    EXPECT_TRUE(editor.isSelectable());  // a pending update is a soft restriction
    // The installed app and the updater are separate owners. The app is recognised by the path of
    // its bundle, whose closing slash limits the match to what lies inside it. The updater is
    // recognised by process name together with the bundle identifier in its path, since the
    // process names are generic ones.
    ASSERT_EQ(editor.owners().size(), 2u);
    EXPECT_EQ(editor.owners()[0].pathFragments, std::vector<std::string>{"/Applications/Editor.app/"});
    EXPECT_EQ(editor.owners()[1].processNames, (std::vector<std::string>{"Autoupdate", "Updater"}));
    EXPECT_EQ(editor.owners()[1].pathFragments, std::vector<std::string>{"com.example.Editor"});
    // The versions could be compared, so the doubt that the unknown tool gets below is missing
    // here.
    EXPECT_TRUE(editor.uncertainty().empty());

    // No app of that bundle identifier and no app among the downloads.
    const Candidate& unknown = events.at(home.at(caches + "org.unknown.Tool" + sparkleDownloads));
    // With no app to take a name from, the bundle identifier of the cache folder stands in for it.
    EXPECT_EQ(unknown.name.english, "Downloaded updates for org.unknown.Tool");
    EXPECT_EQ(unknown.evidence.front().title.english, "Sparkle updater download folder for org.unknown.Tool");
    EXPECT_TRUE(std::none_of(unknown.evidence.begin(), unknown.evidence.end(), [](const Evidence& entry) {
        return entry.title.english.starts_with("Installed") || entry.title.english.starts_with("Downloaded");
    }));
    // Without an installed app just one owner is left instead of two.
    EXPECT_EQ(unknown.owners().size(), 1u);
    ASSERT_EQ(unknown.uncertainty().size(), 1u);
    EXPECT_EQ(unknown.uncertainty().front().english,
              "Downloaded package contents could not be read, so versions were not compared.");
    EXPECT_TRUE(pendingUpdates(unknown).empty());
}

TEST_F(InstallerUpdatersTest, KnownUpdaterCachesAndStagedUpdates) {
    home.install("Google Chrome", "120.0");
    downloadedApp("Library/Application Support/Google/GoogleUpdater/crx_cache/x/Google Chrome.app", "Google Chrome",
                  "121.0");
    home.install("Native Access", "3.0");
    // The image is named with the version that is installed, and no pending update is expected for
    // it.
    home.tree.file("home/Library/Caches/nativeaccess2-updater/NA-3.0.dmg", 10);
    home.tree.file("home/Library/Application Support/com.docker.install/Docker.dmg", 10);
    // Four entries try the rule for staged updates, and just "update.abc" passes: "Update.def" has
    // a capital, "other" lacks the prefix and "update.txt" is a file rather than a folder.
    for (const char* name : {"update.abc/payload", "Update.def/payload", "other/payload", "update.txt"}) {
        home.tree.file(std::string("home/Library/Caches/com.bitwarden.desktop.ShipIt/") + name, 10);
    }
    const auto events = home.run(InstallerProvider::scanUpdaterCaches);
    const std::string chromeCache = "~/Library/Application Support/Google/GoogleUpdater/crx_cache";
    // The order is not alphabetical: Docker in Application Support comes before the two entries in
    // Caches. substr(2) cuts the "~/", because at() expects a path relative to the home.
    EXPECT_EQ(events.locations(),
              (std::vector<std::string>{home.at(chromeCache.substr(2)),
                                        home.at("Library/Application Support/com.docker.install"),
                                        home.at("Library/Caches/nativeaccess2-updater"),
                                        home.at("Library/Caches/com.bitwarden.desktop.ShipIt/update.abc")}));

    const Candidate& chrome = events.at(home.at(chromeCache.substr(2)));
    EXPECT_EQ(chrome.name.english, "Google updater package cache");
    EXPECT_EQ(chrome.owner()->english, "Google Updater");
    EXPECT_EQ(chrome.itemClass, ItemClass::reviewFirst);  // recreatable until a newer Chrome waits
    // 120.0 against 121.0 is the pair that creates the pending update, and with it the review
    // class.
    EXPECT_EQ(testing::leadingTitles(chrome.evidence, 3),
              (std::vector<std::string>{"Verified updater cache location", "Installed Google Chrome 120.0",
                                        "Downloaded: Google Chrome 121.0"}));
    EXPECT_EQ(chrome.evidence.front().ruleID, RuleID("B3"));
    EXPECT_EQ(pendingUpdates(chrome),
              std::vector<std::string>{"Downloaded 121.0 is newer than installed 120.0. Finish the update first, "
                                       "or discard the download."});
    // This owner is known by its process alone and has no name of its own to show.
    ASSERT_EQ(chrome.owners().size(), 1u);
    EXPECT_EQ(chrome.owners().front().processNames, std::vector<std::string>{"GoogleUpdater"});
    EXPECT_FALSE(chrome.owners().front().name.has_value());

    // Docker is not installed: the location alone.
    const Candidate& docker = events.at(home.at("Library/Application Support/com.docker.install"));
    EXPECT_EQ(docker.evidence.front().title.english, "Verified updater cache location");
    EXPECT_EQ(docker.evidence.front().ruleID, RuleID("B5"));
    // With no Docker in the inventory there is no version on either side, so no version line may
    // appear.
    EXPECT_TRUE(std::none_of(docker.evidence.begin(), docker.evidence.end(), [](const Evidence& entry) {
        return entry.title.english.starts_with("Installed") || entry.title.english.starts_with("Downloaded");
    }));
    EXPECT_EQ(docker.owners().front().action.english, "Quit Docker Desktop before removal (you will be asked).");

    const Candidate& nativeAccess = events.at(home.at("Library/Caches/nativeaccess2-updater"));
    EXPECT_EQ(testing::leadingTitles(nativeAccess.evidence, 2),
              (std::vector<std::string>{"Verified updater cache location", "Installed Native Access 3.0"}));
    // Equal or incomparable versions are no reason to hold the cache back; a restriction needs a
    // newer download.
    EXPECT_TRUE(pendingUpdates(nativeAccess).empty());

    const Candidate& staged = events.at(home.at("Library/Caches/com.bitwarden.desktop.ShipIt/update.abc"));
    // The text in brackets is the name of the staged folder, which tells several staged updates of
    // one app apart.
    EXPECT_EQ(staged.name.english, "Bitwarden staged update (update.abc)");
    EXPECT_EQ(staged.owners().front().processNames, (std::vector<std::string>{"ShipIt", "Bitwarden"}));
}

// A download without a version cannot be shown to be newer. It is listed as "unknown version",
// adds no restriction, and the cache keeps the recreatable class that it lost in the test above.
TEST_F(InstallerUpdatersTest, WithoutANewerDownloadTheGoogleCacheStaysRecreatable) {
    home.install("Google Chrome", "121.0");
    downloadedApp("Library/Application Support/Google/GoogleUpdater/crx_cache/x/Google Chrome.app", "Google Chrome",
                  std::nullopt);
    const auto events = home.run(InstallerProvider::scanUpdaterCaches);
    ASSERT_EQ(events.candidates.size(), 1u);
    EXPECT_EQ(events.candidates.front().itemClass, ItemClass::recreatable);
    // back() of the first three titles is the third one, after the location and the installed
    // version.
    EXPECT_EQ(testing::leadingTitles(events.candidates.front().evidence, 3).back(),
              "Downloaded: Google Chrome unknown version");
    EXPECT_TRUE(pendingUpdates(events.candidates.front()).empty());
}

TEST_F(InstallerUpdatersTest, CancellationStopsBeforeTheNextCache) {
    // This cache would otherwise yield a row, so the empty list at the end is due to the
    // cancellation and not to an empty home.
    home.tree.file("home/Library/Caches/bitwarden-updater/x.zip", 10);
    const ScanContext context = home.context();
    context.control->cancel();
    testing::ProviderEvents events;
    testing::thrown<CancellationError>([&] { InstallerProvider::scanUpdaterCaches(context, events.emit()); });
    EXPECT_TRUE(events.candidates.empty());
}

}  // namespace
}  // namespace qm
