/*
 * Runs the host detection on application folders built in a temporary tree and checks which
 * applications are found, how they are ordered and how much is believed about them. The name of an
 * application decides whether it is a host at all; its Info.plist then decides whether it is
 * established, and just an established host reports a version. The remaining tests cover what the
 * search skips, cancellation, a folder that cannot be read, and how a major version is taken from
 * the version text.
 */
#include <gtest/gtest.h>

#include "core/plugins/DAWDetector.h"
#include "support/FixtureTree.h"
#include "support/PluginBundleFixture.h"
#include "support/UnprivilegedChild.h"

namespace qm {
namespace {

using testing::FixtureTree;
using enum DAWFamily;

// An application folder whose Info.plist holds the identifier and short version given.
void app(FixtureTree& tree, const std::string& rel, std::optional<std::string> identifier,
         std::optional<std::string> version = std::nullopt) {
    // Keys are added just for the values given, so a test can build an Info.plist that lacks an
    // entry, which is not the same as one with an empty entry.
    std::map<std::string, std::string> texts;
    if (identifier) texts["CFBundleIdentifier"] = *identifier;
    if (version) texts["CFBundleShortVersionString"] = *version;
    tree.file(rel + "/Contents/Info.plist", testing::infoPlist(texts));
}

// Searches with a callback that answers false, meaning that the search is never cancelled.
HostDetection detectIn(const std::vector<std::string>& folders) {
    return DAWDetector::detect(folders, [] { return false; });
}

// A name matches when it begins with a family's name, whatever the case of its letters, and more
// text may follow. "My Ableton Live" has the name in the wrong place and "AbletonLive" lacks the
// space. Nuendo and Cubase share one family.
TEST(DAWDetector, FamilyByName) {
    EXPECT_EQ(DAWDetector::familyByName("Studio One 6"), fenderStudioPro);
    EXPECT_EQ(DAWDetector::familyByName("logic pro"), logicPro);
    EXPECT_EQ(DAWDetector::familyByName("Nuendo 13"), cubaseNuendo);
    EXPECT_EQ(DAWDetector::familyByName("My Ableton Live"), std::nullopt);
    EXPECT_EQ(DAWDetector::familyByName("AbletonLive"), std::nullopt);
}

TEST(DAWDetector, FindsEstablishedHostsAndThoseKnownByNameOnly) {
    FixtureTree tree;
    app(tree, "Applications/Ableton Live 12 Suite.app", "com.ableton.live", "12.1.5");
    app(tree, "Applications/Studio One 6.app", "com.presonus.studioone.6", "6.5");
    app(tree, "Applications/Cubase 13.app", "com.example.cubase", "13.0");
    // Carries the identifier of a known host under an unrelated name. It is not among the four
    // hosts expected, so an identifier alone does not make a host.
    app(tree, "Applications/TextEdit.app", "com.ableton.live");
    tree.folder("Applications/Logic Pro.APP");  // no Info.plist at all
    const std::string folder = tree.path("Applications");

    const auto detection = detectIn({folder});
    ASSERT_EQ(detection.hosts.size(), 4u);
    EXPECT_EQ(detection.hosts[0],
              (DetectedHost{abletonLive, "Ableton Live 12 Suite", folder + "/Ableton Live 12 Suite.app",
                            "com.ableton.live", "12.1.5", true}));
    EXPECT_EQ(detection.hosts[0].majorVersion(), 12);
    // The Info.plist gives 13.0, but its identifier is not accepted for this family. The
    // identifier is still reported, while the version is dropped and the host is known by name
    // only.
    EXPECT_EQ(detection.hosts[1], (DetectedHost{cubaseNuendo, "Cubase 13", folder + "/Cubase 13.app",
                                                "com.example.cubase", std::nullopt, false}));
    EXPECT_EQ(detection.hosts[1].majorVersion(), std::nullopt);
    // The extension is matched without regard to case, and a missing Info.plist does not hide the
    // application.
    EXPECT_EQ(detection.hosts[2],
              (DetectedHost{logicPro, "Logic Pro", folder + "/Logic Pro.APP", std::nullopt, std::nullopt, false}));
    EXPECT_EQ(detection.hosts[3].family, fenderStudioPro);
    EXPECT_TRUE(detection.hosts[3].isEstablished);
    EXPECT_EQ(detection.hostsOfFamily(logicPro).size(), 1u);
    EXPECT_TRUE(detection.isComplete());
}

TEST(DAWDetector, SearchesOneOrdinaryFolderDeepAndSkipsLinksAndHiddenEntries) {
    FixtureTree tree;
    app(tree, "Applications/Steinberg/Nuendo 13.app", "com.steinberg.nuendo");
    // Lies two folders below the searched one, which is too deep; the copy directly in Steinberg
    // is found.
    app(tree, "Applications/Steinberg/Extras/Nuendo 12.app", "com.steinberg.nuendo");
    app(tree, "Applications/.Logic Pro.app", "com.apple.logic10");
    app(tree, "Applications/Hidden/.Logic Pro.app", "com.apple.logic10");
    app(tree, "Elsewhere/REAPER.app", "com.cockos.reaper");
    // The link leads to a proper application outside the searched folder, so finding REAPER would
    // mean that the link had been followed.
    tree.symlink("Applications/REAPER.app", tree.path("Elsewhere/REAPER.app"));
    const auto detection = detectIn({tree.path("Applications"), tree.path("Missing")});
    // A hidden application one folder down is looked at, but no family's name begins with ".".
    ASSERT_EQ(detection.hosts.size(), 1u);
    EXPECT_EQ(detection.hosts[0].appPath, tree.path("Applications/Steinberg/Nuendo 13.app"));
    // A folder that does not exist still counts as searched and leaves the detection complete.
    EXPECT_EQ(detection.searched, (std::vector<std::string>{tree.path("Applications"), tree.path("Missing")}));
    EXPECT_TRUE(detection.isComplete());
}

TEST(DAWDetector, OrdersTwoCopiesByNameThenPath) {
    FixtureTree tree;
    app(tree, "System/REAPER.app", "com.cockos.reaper", "7.1");
    app(tree, "Home/reaper.app", "com.cockos.reaper", "7.2");
    app(tree, "Home/Bitwig Studio.app", "com.bitwig.studio", "5.2");
    const auto detection = detectIn({tree.path("System"), tree.path("Home")});
    ASSERT_EQ(detection.hosts.size(), 3u);
    EXPECT_EQ(detection.hosts[0].family, bitwigStudio);
    EXPECT_EQ(detection.hosts[1].appPath, tree.path("Home/reaper.app"));
    // The two names differ only in case and count as equal, so the path decides and Home comes
    // before System. A plain byte comparison would put "REAPER" first, and so would keeping the
    // order in which the folders were given.
    EXPECT_EQ(detection.hosts[2].appPath, tree.path("System/REAPER.app"));
}

// Three unusable files, each under a valid host name: one too large, one whose root is an array
// and not a dictionary, and one that is a link. The hosts must still be listed, but without an
// identifier.
TEST(DAWDetector, InfoPlistThatCannotBeTrustedLeavesAHostKnownByName) {
    FixtureTree tree;
    // One byte more than 1 MiB, which is 1,048,576 bytes.
    tree.file("Apps/Pro Tools.app/Contents/Info.plist", std::string(1'048'577, ' '));
    tree.file("Apps/Bitwig Studio.app/Contents/Info.plist", "<plist version=\"1.0\"><array/></plist>");
    // The target of the link is well formed and names the right host, so it is the link that keeps
    // FL Studio from being established.
    tree.file("real.plist", testing::infoPlist({{"CFBundleIdentifier", "com.image-line.flstudio"}}));
    tree.symlink("Apps/FL Studio.app/Contents/Info.plist", tree.path("real.plist"));
    const auto detection = detectIn({tree.path("Apps")});
    ASSERT_EQ(detection.hosts.size(), 3u);
    for (const auto& host : detection.hosts) {
        EXPECT_EQ(host.bundleIdentifier, std::nullopt) << host.name;
        EXPECT_FALSE(host.isEstablished);
    }
}

TEST(DAWDetector, CancellationSkipsEveryEntry) {
    FixtureTree tree;
    app(tree, "Apps/REAPER.app", "com.cockos.reaper");
    // The callback asks to stop from its first call on. No host is reported, but the folder is
    // still listed as searched.
    const auto detection = DAWDetector::detect({tree.path("Apps")}, [] { return true; });
    EXPECT_TRUE(detection.hosts.empty());
    EXPECT_EQ(detection.searched, std::vector<std::string>{tree.path("Apps")});
}

TEST(DAWDetector, AFolderThatCannotBeReadIsRecorded) {
    FixtureTree tree;
    app(tree, "Locked/REAPER.app", "com.cockos.reaper");
    tree.chmod("Locked", 0);
    const std::string locked = tree.path("Locked");
    // Permission bits do not hold back root, so the search runs through UnprivilegedChild;
    // otherwise a test run as root would read the folder and fail. The result is joined into one
    // string, which carries both the completeness and the recorded reason.
    const auto outcome = testing::UnprivilegedChild().run([&] {
        auto detection = detectIn({locked});
        return (detection.isComplete() ? "complete " : "incomplete ") + detection.unreadable[locked];
    });
    EXPECT_EQ(outcome.value, "incomplete access denied") << outcome.failure;
}

TEST(DetectedHost, MajorVersion) {
    const auto major = [](std::optional<std::string> version, bool established = true) {
        return DetectedHost{abletonLive, "Live", "/Applications/Live.app", "com.ableton.live", version, established}
            .majorVersion();
    };
    EXPECT_EQ(major("12.0.1"), 12);
    EXPECT_EQ(major("11 Suite"), 11);
    EXPECT_EQ(major("2024.1 (build 7)"), 2024);
    // An empty part before the first dot is passed over, so the result is 5 and not 0.
    EXPECT_EQ(major(".5"), 5);
    EXPECT_EQ(major("v12"), std::nullopt);
    // A major version of zero counts as none, and the 9 after the dot is not taken in its place.
    EXPECT_EQ(major("0.9"), std::nullopt);
    EXPECT_EQ(major("0"), std::nullopt);
    EXPECT_EQ(major("beta"), std::nullopt);
    EXPECT_EQ(major("..."), std::nullopt);
    EXPECT_EQ(major(""), std::nullopt);
    EXPECT_EQ(major("\u0661\u0662"), std::nullopt);  // Arabic-Indic digits are numbers, not decimals here
    // Too large for a 64-bit integer: the result is empty, not a wrapped or clamped number.
    EXPECT_EQ(major("99999999999999999999"), std::nullopt);
    // The same kind of text gives 12 for an established host; without that, the version is not
    // used.
    EXPECT_EQ(major("12.0", false), std::nullopt);
    EXPECT_EQ(major(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace qm
