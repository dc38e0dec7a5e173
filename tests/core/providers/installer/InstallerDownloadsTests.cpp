/*
 * Drives the downloads pass of InstallerProvider and its name parsing, and checks which downloads
 * are offered for review, kept or protected. Two tests hand file names straight to the parsing
 * functions. The fixture tests put files, installed apps and fake pkgutil replies into an
 * InstallerFixtureHome, run scanDownloads and read the collected candidates back by location. Apps
 * and files must be in place before the run, because the context takes its copy of the apps when
 * it is built. The last test goes through the default registry instead of the single pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/concurrency/CancellationError.h"
#include "core/providers/DefaultProviders.h"
#include "support/Thrown.h"
#include "tests/core/providers/installer/InstallerFixtureHome.h"

namespace qm {
namespace {

using testing::InstallerFixtureHome;
using Parsed = InstallerProvider::ParsedName;

TEST(InstallerNamesTest, ParsesTheApplicationAndVersion) {
    // An outer nullopt means that no name could be read at all, while a Parsed with a nullopt
    // version is a name without a dotted version. "Foo-1.2.tar.gz" shows that the version ends
    // before ".tar", and "1Password-8.10.dmg" yields nothing although it holds a dotted number.
    // The prefix is dropped from "Installer-Foo" but not from "installer-foo", so the match
    // depends on case.
    const std::vector<std::pair<std::string, std::optional<Parsed>>> cases{
        {"Installer-Foo-1.2.dmg", Parsed{"Foo", "1.2"}},
        {"Foo_v2.0.1.pkg", Parsed{"Foo", "2.0.1"}},
        {"Foo Bar 3.1.zip", Parsed{"Foo Bar", "3.1"}},
        {"Foo-Bar-1.2.3.dmg", Parsed{"Foo-Bar", "1.2.3"}},
        {"Foo-1.2.tar.gz", Parsed{"Foo", "1.2"}},
        {"Foo-1.2 (arm64).dmg", Parsed{"Foo", "1.2"}},
        {"installer-foo-1.2.dmg", Parsed{"installer-foo", "1.2"}},
        // No dotted version: the leading letters and blanks, of any script.
        {"Foo 7.pkg", Parsed{"Foo", std::nullopt}},
        {"Éditeur Pro.dmg", Parsed{"Éditeur Pro", std::nullopt}},
        {" 2.dmg", Parsed{"", std::nullopt}},
        {"1Password-8.10.dmg", std::nullopt},
    };
    for (const auto& [fileName, expected] : cases) {
        EXPECT_EQ(InstallerProvider::parseInstallerName(fileName), expected) << fileName;
    }
}

// A word counts when it stands between separators or the ends of the stem, in either case: the
// underscore in "install_macos" and the hyphen in "UPGRADE-now" both end one. Joined to more
// letters or to a digit, as in "updater" or "Setup2", it does not count.
TEST(InstallerNamesTest, InstallerWordsStandAsWords) {
    for (const char* name : {"setup.dmg", "install_macos.dmg", "Tool Update.dmg", "UPGRADE-now.iso"}) {
        EXPECT_TRUE(InstallerProvider::isInstallerName(name)) << name;
    }
    for (const char* name : {"MyAppInstaller.dmg", "Setup2.dmg", "updater.dmg", "MySetupTool.dmg"}) {
        EXPECT_FALSE(InstallerProvider::isInstallerName(name)) << name;
    }
}

// What became of each download in one pass over a fixture Downloads folder.
class InstallerDownloadsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so files, apps and recorded tool runs
    // do not carry over from one to the next.
    InstallerFixtureHome home;

    // Candidates are looked up by absolute location, so expected paths are built from the same
    // home as the scan.
    std::string download(const std::string& name) const { return home.at("Downloads/" + name); }
};

TEST_F(InstallerDownloadsTest, DiskImagesXipAndUnlistedFormatsByNameAlone) {
    // Version 2.0 is what makes "Editor 2.1.dmg" both a match and a newer download. No Viewer is
    // installed, which leaves the Viewer images with their names alone.
    home.install("Editor", "2.0");
    for (const char* name : {"Setup.dmg", "Editor 2.1.dmg", "Viewer 3.0.dmg", "Viewer 3.0.iso", "MySetupTool.dmg",
                             "Xcode_15.2.xip", "Other.xip", "data.gz", "data.bz2", "x.7z", "x.rar", "notes.txt"}) {
        // The content is filler, so nothing but the name and extension can tell these files apart.
        home.tree.file(std::string("home/Downloads/") + name, 100);
    }
    const auto events = home.run(InstallerProvider::scanDownloads);
    EXPECT_EQ(events.candidates.size(), 11u);  // not the text file

    const Candidate& editor = events.at(download("Editor 2.1.dmg"));
    EXPECT_EQ(editor.itemClass, ItemClass::reviewFirst);
    EXPECT_EQ(editor.owner()->english, "Editor");
    // Just the first three titles are compared, since the candidate factory appends evidence of
    // its own after those of the source.
    EXPECT_EQ(testing::leadingTitles(editor.evidence, 3),
              (std::vector<std::string>{"Installer in Downloads",
                                        "Disk image identified as an installer (matches the installed Editor)",
                                        "This download is newer than the installed Editor 2.0"}));
    // A newer download is still offered, but the chance that an update waits for it is recorded as
    // the last of two doubts.
    EXPECT_EQ(editor.uncertainty().size(), 2u);
    EXPECT_EQ(editor.uncertainty().back().english, "A pending update may need this file.");
    EXPECT_EQ(editor.availableMethods,
              (std::vector<DeletionMethod>{{DeletionMethod::MoveToTrash{}}, {DeletionMethod::PermanentDelete{}}}));

    struct Expected {
        const char* name;
        const char* evidence;  // the caller's evidence of an installer, or the kept row's only one
        ItemClass itemClass;
    };
    // The two Viewer rows carry the same name and version and differ in extension: the .dmg is
    // offered for review, the .iso is kept. "MySetupTool.dmg" is kept because "Setup" inside a
    // longer word is no installer word.
    const std::vector<Expected> expected{
        {"Setup.dmg", "Disk image identified as an installer (named as an installer)", ItemClass::reviewFirst},
        {"Viewer 3.0.dmg", "Disk image identified as an installer (named with an app version)", ItemClass::reviewFirst},
        {"Viewer 3.0.iso", "Disk image not identified as an installer", ItemClass::notInspected},
        {"MySetupTool.dmg", "Disk image not identified as an installer", ItemClass::notInspected},
        {"Xcode_15.2.xip", "Xcode download (XIP)", ItemClass::reviewFirst},
        {"Other.xip", "XIP archive not identified", ItemClass::notInspected},
        {"data.gz", "Archive format not inspected", ItemClass::notInspected},
        {"data.bz2", "Archive format not inspected", ItemClass::notInspected},
        {"x.7z", "Archive format not inspected", ItemClass::notInspected},
        {"x.rar", "Archive format not inspected", ItemClass::notInspected},
    };
    for (const Expected& row : expected) {
        SCOPED_TRACE(row.name);
        const Candidate& candidate = events.at(download(row.name));
        EXPECT_EQ(candidate.itemClass, row.itemClass);
        EXPECT_EQ(candidate.name.english, row.name);
        EXPECT_EQ(candidate.group, "Downloads");
        // An offered row starts with the general "Installer in Downloads", so its specific
        // evidence sits at index 1. A kept row has no such opening entry and its reason is at
        // index 0. The ASSERT lines guard the indexing that follows.
        if (row.itemClass == ItemClass::reviewFirst) {
            ASSERT_GE(candidate.evidence.size(), 2u);
            EXPECT_EQ(candidate.evidence[1].title.english, row.evidence);
        } else {
            ASSERT_FALSE(candidate.evidence.empty());
            EXPECT_EQ(candidate.evidence[0].title.english, row.evidence);
            EXPECT_EQ(candidate.evidence[0].ruleID, RuleID("B1"));
            EXPECT_TRUE(candidate.availableMethods.empty());
            EXPECT_FALSE(candidate.isSelectable());
            EXPECT_EQ(candidate.consequence.english, "Kept: it is never offered for removal in this state.");
        }
    }
    // Without an installed Viewer the name alone is not enough for an ISO image.
    EXPECT_EQ(events.at(download("Viewer 3.0.dmg")).uncertainty().back().english,
              "No installed app matched 'Viewer'. Keep it if it is hard to obtain again.");
}

// The file in a/b/c is three folders below Downloads and is found; the one in a/b/c/d is one level
// too deep. Tool.app is neither entered nor reported, whereas the folder Tool.pkg becomes a row of
// its own without its contents being visited.
TEST_F(InstallerDownloadsTest, ListedThreeFoldersDeepNeverIntoBundles) {
    home.tree.file("home/Downloads/a/b/c/Setup.dmg", 10);
    home.tree.file("home/Downloads/a/b/c/d/Setup.dmg", 10);
    home.tree.file("home/Downloads/Tool.app/Contents/Setup.dmg", 10);
    home.tree.file("home/Downloads/Tool.pkg/Contents/Archive.pax", 10);
    home.tree.file("home/Downloads/zz.dmg", 10);
    // The expected order puts "Tool.pkg" before "a", which fits a byte-wise sort where capitals
    // come before small letters.
    const auto events = home.run(InstallerProvider::scanDownloads);
    // A sub-folder's downloads come at its place in the listing.
    EXPECT_EQ(events.locations(),
              (std::vector<std::string>{download("Tool.pkg"), download("a/b/c/Setup.dmg"), download("zz.dmg")}));
    const Candidate& bundle = events.at(download("Tool.pkg"));
    EXPECT_EQ(bundle.summary.english,
              "An installer package whose contents could not be listed (bundle-style packages are not inspected). "
              "It is kept.");
    // The evidence names pkgutil as its source even though the tool was not started, as the empty
    // list of runs confirms.
    EXPECT_EQ(bundle.evidence.front().source, EvidenceSource{EvidenceSource::Tool{"pkgutil"}});
    EXPECT_TRUE(home.tools->runs.empty());
}

// A missing folder is not an error, and an empty one leaves no coverage record either. The folder
// is created between the two runs, and each run builds a new context.
TEST_F(InstallerDownloadsTest, NoDownloadsFolderOrAnEmptyOneGivesNothing) {
    EXPECT_TRUE(home.run(InstallerProvider::scanDownloads).candidates.empty());
    home.tree.folder("home/Downloads");
    const auto events = home.run(InstallerProvider::scanDownloads);
    EXPECT_TRUE(events.candidates.empty());
    EXPECT_TRUE(events.coverage.empty());
}

TEST_F(InstallerDownloadsTest, PackagesListedWithThePackageTool) {
    home.install("Tool", "1.0");
    // Replies are tied to the full argument list, package path included. Broken.pkg has no reply
    // of its own, so its row stands for a listing that failed.
    home.pkgutil
        .replying({"--payload-files", download("Tool-1.0.pkg")}, "./\n./usr/local/bin/tool\n./usr/local/share/tool.1\n")
        .replying({"--payload-files", download("Sounds.pkg")}, "./opt/data/kick.wav\n./opt/data/snare.wav\n")
        .withExitCode(1)
        .install();
    home.tree.file("home/Downloads/Tool-1.0.pkg", 100);
    home.tree.file("home/Downloads/Sounds.pkg", 100);
    home.tree.file("home/Downloads/Broken.pkg", 100);
    const auto events = home.run(InstallerProvider::scanDownloads);
    EXPECT_EQ(home.tools->runs.size(), 3u);

    const Candidate& tool = events.at(download("Tool-1.0.pkg"));
    EXPECT_EQ(tool.itemClass, ItemClass::reviewFirst);
    // The reply for Tool-1.0.pkg has three lines, but "./" is the root entry and is not counted,
    // which leaves 2 payload paths.
    EXPECT_EQ(testing::leadingTitles(tool.evidence, 3),
              (std::vector<std::string>{"Installer in Downloads",
                                        "Installer package; its 2 payload paths were listed and none is protected",
                                        "Installed Tool 1.0 matches the downloaded version"}));
    EXPECT_EQ(tool.summary.english,
              "An installer for Tool; the same version is installed. That alone does not prove it is redundant.");

    // The audio files in the payload protect the whole package, so no deletion method is offered,
    // not even after review.
    const Candidate& sounds = events.at(download("Sounds.pkg"));
    EXPECT_EQ(sounds.itemClass, ItemClass::protected_);
    EXPECT_TRUE(sounds.availableMethods.empty());
    ASSERT_TRUE(sounds.evidence.front().detail.has_value());
    // The detail joins the package path and the first payload path without its leading dot:
    // "./opt/data/kick.wav" becomes "/opt/data/kick.wav" after "Sounds.pkg".
    EXPECT_EQ(sounds.evidence.front().detail->english, download("Sounds.pkg") + "/opt/data/kick.wav");
    // Only the start is compared, up to the count 2 and the first file name; the reason after the
    // colon is left open.
    EXPECT_TRUE(sounds.summary.english.starts_with("An installer that installs protected items (2, e.g. kick.wav: "))
        << sounds.summary.english;

    EXPECT_EQ(events.at(download("Broken.pkg")).summary.english,
              "An installer package whose contents could not be listed (the package's payload could not be listed). "
              "It is kept.");
}

TEST_F(InstallerDownloadsTest, OnlyARegularFileIsHandedToThePackageTool) {
    // The fake would list a harmless path for a package handed to it, so a wrong call would show
    // up both in the runs and in the row.
    home.pkgutil.withStdout("usr/bin/x\n").install();
    home.tree.file("elsewhere/Real.pkg", 100);
    // The target is relative to the folder of the link: two steps up from home/Downloads is the
    // root of the tree, where "elsewhere" lies.
    home.tree.symlink("home/Downloads/Linked.pkg", "../../elsewhere/Real.pkg");
    // Opening a FIFO for reading normally blocks until a writer appears, so a scan that opened
    // this one could hang.
    home.tree.fifo("home/Downloads/Pipe.pkg");
    // A music word in the name keeps a package unlisted as well.
    home.tree.file("home/Downloads/Package-1.2.pkg", 100);
    home.tree.file("home/Downloads/Drum Kit.zip", 100);
    const auto events = home.run(InstallerProvider::scanDownloads);
    EXPECT_TRUE(home.tools->runs.empty());
    for (const char* name : {"Linked.pkg", "Pipe.pkg"}) {
        SCOPED_TRACE(name);
        const Candidate& candidate = events.at(download(name));
        EXPECT_EQ(candidate.itemClass, ItemClass::notInspected);
        EXPECT_EQ(candidate.summary.english,
                  "An installer package whose contents could not be listed (the package could not be read). It is "
                  "kept.");
        EXPECT_TRUE(candidate.availableMethods.empty());
    }
    // These two are protected rather than uninspected: the name decides before the payload would
    // be listed, and the evidence says so first.
    for (const char* name : {"Package-1.2.pkg", "Drum Kit.zip"}) {
        const Candidate& candidate = events.at(download(name));
        EXPECT_EQ(candidate.itemClass, ItemClass::protected_) << name;
        EXPECT_EQ(candidate.evidence.front().title.english, "Name suggests music content") << name;
        EXPECT_TRUE(candidate.availableMethods.empty()) << name;
    }
}

TEST_F(InstallerDownloadsTest, CancellationEndsThePass) {
    home.tree.file("home/Downloads/Setup.dmg", 10);
    const ScanContext context = home.context();
    context.control->cancel();
    testing::ProviderEvents events;
    testing::thrown<CancellationError>([&] { InstallerProvider::scanDownloads(context, events.emit()); });
    EXPECT_TRUE(events.candidates.empty());
}

TEST(InstallerScanTest, AFixtureHomeThroughTheRegisteredSources) {
    InstallerFixtureHome home;
    home.tree.file("home/Downloads/Setup.dmg", 100);
    home.tree.file("home/Library/Caches/com.example.Editor/org.sparkle-project.Sparkle/PersistentDownloads/u.zip", 10);
    home.tree.file("home/Library/Caches/bitwarden-updater/u.zip", 10);
    ScanContext context = home.context();
    context.tools = nullptr;  // the other sources run no package tool
    const ScanResults results = testing::scanResults(ProviderRegistry::defaultProviders(), context);
    ASSERT_TRUE(results.summary.has_value());
    EXPECT_TRUE(results.summary->failures.empty());
    std::vector<std::string> names;
    for (const Candidate& candidate : results.current()) {
        // The registry runs the other providers over the same home too, so rows are filtered down
        // to those of the installer source.
        if (candidate.providerID == InstallerProvider::providerID) names.push_back(candidate.name.english);
    }
    // Sorting makes the comparison independent of the order in which the passes report their rows.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Bitwarden downloaded update",
                                               "Downloaded updates for com.example.Editor", "Setup.dmg"}));
}

}  // namespace
}  // namespace qm
