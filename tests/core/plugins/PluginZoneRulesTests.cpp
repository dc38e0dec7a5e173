/*
 * Checks which paths count as removable plug-in bundles and what blocks the others.
 * PluginRules::target either describes a bundle below a plug-in folder or returns nothing.
 * PluginRules::zoneBlocker sorts paths into those that contain a plug-in folder, those inside one
 * that are no bundle, and those it cannot read as a plain absolute path. The fixture keeps home
 * and system root in one temporary tree, so folders and links can be created where a rule looks at
 * the disk.
 */
#include <gtest/gtest.h>

#include "core/plugins/PluginZoneRules.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

using testing::FixtureTree;

// A fixture home with its own system root, both inside one tree.
class PluginZoneRulesTest : public ::testing::Test {
protected:
    PluginZoneRulesTest()
        : locations(PluginFolders::locations(tree.path("Users/ana"), tree.path("sys").string())),
          vst3(PluginFolders::homeLibrary(locations) + "/Audio/Plug-Ins/VST3") {}

    std::string inside(const std::string& rel) const { return vst3 + "/" + rel; }
    // Reduces the message to its key so that tests do not depend on wording; nullopt means the
    // path is not blocked. By default only the text of the path is compared, without looking up
    // device and inode.
    std::optional<std::string> zoneKey(const std::string& path, bool checkIdentity = false) const {
        const auto message = PluginRules::zoneBlocker(path, locations, checkIdentity);
        return message ? std::optional(message->key) : std::nullopt;
    }

    // Members are initialised in this order, and each needs the one before: locations uses the
    // tree, and vst3 uses locations. Reordering the declarations would read members that are not
    // yet built.
    FixtureTree tree;
    PluginLocations locations;
    std::string vst3;
};

TEST_F(PluginZoneRulesTest, RecognisesBundlesBelowAtMostThreePlainVendorFolders) {
    // The name "Boxed" is harmless, but a Contents folder on disk marks it as a bundle, so nothing
    // below it counts as a plug-in of its own.
    tree.folder("Users/ana/Library/Audio/Plug-Ins/VST3/Boxed/Contents");
    // Up to three vendor folders are allowed, letter case in the extension does not matter, and
    // only the last extension counts, as in "Synth.v1.vst3".
    for (const std::string rel : {"Synth.vst3", "A/Synth.vst3", "A/B/C/Synth.VST3", "Synth.v1.vst3"}) {
        EXPECT_TRUE(PluginRules::target(inside(rel), locations)) << rel;
    }
    // Each entry breaks one rule, among them a fourth vendor folder, the extension of another
    // format, a leading dot, a control character, an empty stem, a reserved folder name and a
    // parent that is itself a bundle.
    for (const std::string rel :
         {"A/B/C/D/Synth.vst3", "Synth.component", ".Synth.vst3", "Sy\nnth.vst3", ".vst3", "Resources/Synth.vst3",
          "Pack.bundle/Synth.vst3", "Boxed/Synth.vst3", ".Hidden/Synth.vst3", "Synth", ""}) {
        EXPECT_FALSE(PluginRules::target(inside(rel), locations)) << rel;
    }
    EXPECT_FALSE(PluginRules::target(vst3, locations));
    EXPECT_FALSE(PluginRules::target("relative/Synth.vst3", locations));
}

TEST_F(PluginZoneRulesTest, TargetDescribesTheBundleAndItsFolder) {
    // The trailing slash is dropped from the resulting path.
    const auto bundle = PluginRules::target(inside("Vendor/Line/Synth.vst3/"), locations);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->path, inside("Vendor/Line/Synth.vst3"));
    EXPECT_EQ(bundle->format, PluginFormat::vst3);
    EXPECT_EQ(bundle->root.path, vst3);
    EXPECT_EQ(bundle->vendorFolders, (std::vector<std::string>{"Vendor", "Line"}));
    // The index equals the number of components in the home, so the name rules start below it and
    // the names of the folders leading to the test tree play no part.
    EXPECT_EQ(bundle->nameRulesFromComponent, PluginFolders::baseComponentCount(locations, PluginRootScope::user));
    // The allowance is narrow: one folder rule, one plug-in folder and one extension. System
    // bundles get the matching rule with the "MP-system" prefix.
    const auto allowance = bundle->protectionAllowance();
    EXPECT_EQ(allowance.folderRuleIDs, std::set<std::string>{"MP-home:Library/Audio"});
    EXPECT_EQ(allowance.folder, vst3);
    EXPECT_EQ(allowance.bundleExtension, "vst3");
    EXPECT_EQ(allowance.nameRuleIDs, std::set<std::string>{"MP-folder-names"});
}

TEST(PluginZoneRules, SystemBundlesAreJudgedWithOrWithoutTheDataVolume) {
    const PluginLocations systemLocations = PluginFolders::locations("/Users/nobody-here");
    const auto plain = PluginRules::target("/Library/Audio/Plug-Ins/VST3/Vendor/Synth.vst3", systemLocations);
    const auto data =
        PluginRules::target("/System/Volumes/Data/Library/Audio/Plug-Ins/VST3/Vendor/Synth.vst3", systemLocations);
    // Checked before the comparison, because two empty results would also be equal.
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain, data);
    const auto au = PluginRules::target("/Library/Audio/Plug-Ins/Components/Synth.component", systemLocations);
    ASSERT_TRUE(au);
    EXPECT_EQ(au->protectionAllowance().folderRuleIDs, std::set<std::string>{"MP-system:/Library/Audio"});
    EXPECT_EQ(au->protectionAllowance().bundleExtension, "component");
    // Both AAX folders are covered by one rule on the Avid folder, not by the one for
    // Library/Audio. With "/" as the system root, the name rules begin at the first component.
    for (const char* folder : {"Plug-Ins", "Plug-Ins (Unused)"}) {
        const auto aax = PluginRules::target(
            std::string("/Library/Application Support/Avid/Audio/") + folder + "/Synth.aaxplugin", systemLocations);
        ASSERT_TRUE(aax) << folder;
        EXPECT_EQ(aax->protectionAllowance().folderRuleIDs,
                  std::set<std::string>{"MP-system:/Library/Application Support/Avid"});
        EXPECT_EQ(aax->protectionAllowance().bundleExtension, "aaxplugin");
        EXPECT_EQ(aax->nameRulesFromComponent, 0);
    }
}

TEST_F(PluginZoneRulesTest, ZonesByText) {
    using Key = std::optional<std::string>;
    const Key holds = "plugins.rules.zone.holds";
    const Key insideZone = "plugins.rules.zone.inside";
    // A parent of a plug-in folder, up to "/", would take the folder along, so it is blocked just
    // like the folder itself, in any letter case.
    EXPECT_EQ(zoneKey(PluginFolders::homeLibrary(locations) + "/Audio"), holds);
    EXPECT_EQ(zoneKey("/"), holds);
    EXPECT_EQ(zoneKey(tree.path("sys/Library")), holds);
    EXPECT_EQ(zoneKey(vst3), holds);
    EXPECT_EQ(zoneKey(PluginFolders::homeLibrary(locations) + "/AUDIO/plug-ins/vst3"), holds);
    for (const std::string rel : {"Synth.component", "loose.txt", "Vendor", "A/B/C/D/Synth.vst3", "Resources/X.vst3"}) {
        EXPECT_EQ(zoneKey(inside(rel)), insideZone) << rel;
    }
    EXPECT_EQ(
        PluginRules::zoneBlocker(inside("x"), locations, false)->english,
        "Only whole VST3 plug-in bundles are removed from this plug-in folder, by Plugin Cleaner after its review; "
        "everything else there stays.");
    // The folder is recognised despite the different spelling, but a bundle is accepted only under
    // the exact one. The path therefore counts as an unrecognised item inside the folder and is
    // blocked.
    EXPECT_EQ(zoneKey(PluginFolders::homeLibrary(locations) + "/Audio/Plug-Ins/vst3/Synth.vst3"),
              insideZone);  // other letter case
    EXPECT_EQ(zoneKey(inside("Synth.vst3")), std::nullopt);
    EXPECT_EQ(zoneKey(tree.path("Users/ana/Documents")), std::nullopt);
    EXPECT_EQ(zoneKey("relative"), "plugins.rules.zone.unreadable");
    // A path with ".." is refused rather than resolved, so no decision rests on where it might
    // lead.
    EXPECT_EQ(zoneKey(tree.path("Users/ana").string() + "/../x"), "plugins.rules.zone.unreadable");
}

TEST_F(PluginZoneRulesTest, ZonesByDeviceAndInode) {
    EXPECT_EQ(zoneKey(tree.path("elsewhere/Synth.vst3"), true), std::nullopt);  // no plug-in folder on disk
    // The folder must exist from here on, since device and inode can only be compared for
    // something on disk.
    tree.folder("Users/ana/Library/Audio/Plug-Ins/VST3/Synth.vst3");
    tree.symlink("link", vst3);
    EXPECT_EQ(zoneKey(tree.path("link"), true), std::nullopt);  // the link itself is not followed
    EXPECT_EQ(zoneKey(tree.path("link/Synth.vst3"), false), std::nullopt);
    // By its text this path is outside the plug-in folders, as the line before shows. Its parent
    // leads through the link to the VST3 folder, which only the identity check notices. It is
    // blocked although a real bundle lies there, because the path is not the bundle's own.
    EXPECT_EQ(zoneKey(tree.path("link/Synth.vst3"), true), "plugins.rules.zone.inside");
    tree.symlink("audio", PluginFolders::homeLibrary(locations) + "/Audio");
    // The link leads to a folder that contains the plug-in folders, so the answer is "holds" and
    // not "inside".
    EXPECT_EQ(zoneKey(tree.path("audio/Plug-Ins"), true), "plugins.rules.zone.holds");
}

TEST(PluginZoneRules, NameRules) {
    EXPECT_TRUE(PluginRules::isUsableName("Vendor"));
    EXPECT_FALSE(PluginRules::isUsableName(""));
    EXPECT_FALSE(PluginRules::isUsableName(".hidden"));
    // The byte 0x7f is the DEL control character, which is refused like the line break above.
    EXPECT_FALSE(PluginRules::isUsableName("a\x7f"));
    EXPECT_TRUE(PluginRules::hasBundleExtension("X.RTA"));
    EXPECT_TRUE(PluginRules::hasBundleExtension("X.app"));
    EXPECT_FALSE(PluginRules::hasBundleExtension("X.txt"));
    EXPECT_FALSE(PluginRules::hasBundleExtension("X."));
    // A reserved name is refused on the name alone, while an ordinary name passes even if no such
    // folder exists.
    EXPECT_FALSE(PluginRules::isPlainVendorFolder("/nowhere/SharedSupport", "SharedSupport"));
    EXPECT_TRUE(PluginRules::isPlainVendorFolder("/nowhere/Vendor", "Vendor"));
}

}  // namespace
}  // namespace qm
