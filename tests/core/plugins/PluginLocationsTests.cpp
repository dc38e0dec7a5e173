/*
 * Checks how a home folder and an optional system root turn into plug-in folders, application
 * folders and a count of leading path components. Each location test first builds a
 * PluginLocations, whose paths are normalised at that point, and then derives the folders from it.
 * The results are ordered, so most comparisons cover position as well as content. A last test maps
 * bundle extensions to formats and formats to display names.
 */
#include <gtest/gtest.h>

#include "core/plugins/PluginFolders.h"

namespace qm {
namespace {

using enum PluginFormat;
using enum PluginRootScope;

// Keeps the order of the roots, so comparing the result also checks their sequence.
std::vector<std::string> paths(const std::vector<PluginRoot>& roots) {
    std::vector<std::string> out;
    for (const auto& root : roots) out.push_back(root.path);
    return out;
}

// Formats come in a fixed order, and within a format the system folder precedes the user's. AAX is
// the exception: it has two system folders and none in the home, and the one for unused plug-ins
// is the only root whose flag is set.
TEST(PluginLocations, RootsOfAHomeWithTheSystemRoot) {
    const PluginLocations locations = PluginFolders::locations("/Users/ana");
    const std::vector<PluginRoot> expected{
        {vst2, system, "/Library/Audio/Plug-Ins/VST", false},
        {vst2, user, "/Users/ana/Library/Audio/Plug-Ins/VST", false},
        {vst3, system, "/Library/Audio/Plug-Ins/VST3", false},
        {vst3, user, "/Users/ana/Library/Audio/Plug-Ins/VST3", false},
        {aax, system, "/Library/Application Support/Avid/Audio/Plug-Ins", false},
        {aax, system, "/Library/Application Support/Avid/Audio/Plug-Ins (Unused)", true},
        {au, system, "/Library/Audio/Plug-Ins/Components", false},
        {au, user, "/Users/ana/Library/Audio/Plug-Ins/Components", false},
        {clap, system, "/Library/Audio/Plug-Ins/CLAP", false},
        {clap, user, "/Users/ana/Library/Audio/Plug-Ins/CLAP", false},
    };
    EXPECT_EQ(PluginFolders::roots(locations), expected);
    EXPECT_EQ(PluginFolders::applicationFolders(locations),
              (std::vector<std::string>{"/Applications", "/Users/ana/Applications"}));
    // The count is the number of components in the base path: "/Users/ana" has two, and the system
    // root "/" has none.
    EXPECT_EQ(PluginFolders::baseComponentCount(locations, user), 2);
    EXPECT_EQ(PluginFolders::baseComponentCount(locations, system), 0);
}

// The data volume prefix and the plain path name the same place, so both arguments are reduced to
// the short form. The prefix on its own becomes "/", and the trailing slash of the home is
// dropped.
TEST(PluginLocations, ConstructorsFoldTheDataVolume) {
    const PluginLocations locations =
        PluginFolders::locations("/System/Volumes/Data/Users/ana/", "/System/Volumes/Data");
    EXPECT_EQ(locations.home, "/Users/ana");
    EXPECT_EQ(locations.systemRoot, "/");
    EXPECT_EQ(PluginFolders::rootsForFormat(locations, vst3).front().path, "/Library/Audio/Plug-Ins/VST3");
    // The prefix must match a whole component in its exact letter case. "DataX" merely begins with
    // the same letters, and the lower-case spelling is left alone.
    EXPECT_EQ(PluginFolders::canonicalPath("/System/Volumes/DataX"), "/System/Volumes/DataX");
    EXPECT_EQ(PluginFolders::canonicalPath("/system/volumes/data/x"), "/system/volumes/data/x");
    EXPECT_EQ(PluginFolders::canonicalPath("/a/./b//"), "/a/b");
}

// A system root elsewhere is put in front of each system folder, and its own two components,
// "Volumes" and "Disk", are now counted.
TEST(PluginLocations, AnotherSystemRoot) {
    const PluginLocations locations = PluginFolders::locations("/Users/ana", "/Volumes/Disk");
    EXPECT_EQ(PluginFolders::rootsForFormat(locations, vst2).front().path, "/Volumes/Disk/Library/Audio/Plug-Ins/VST");
    EXPECT_EQ(PluginFolders::applicationFolders(locations).front(), "/Volumes/Disk/Applications");
    EXPECT_EQ(PluginFolders::baseComponentCount(locations, system), 2);
}

// Without a system root the four formats that have a user folder keep just that one. AAX has
// system folders only, so it ends up with none, and the system count falls back to 0.
TEST(PluginLocations, NoSystemRoot) {
    const PluginLocations locations = PluginFolders::locations("/Users/ana", std::nullopt);
    for (const auto format : {vst2, vst3, au, clap}) {
        const auto roots = PluginFolders::rootsForFormat(locations, format);
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(roots.front().scope, user);
    }
    EXPECT_TRUE(PluginFolders::rootsForFormat(locations, aax).empty());
    EXPECT_EQ(PluginFolders::applicationFolders(locations), std::vector<std::string>{"/Users/ana/Applications"});
    EXPECT_EQ(PluginFolders::baseComponentCount(locations, system), 0);
}

// When both bases are the same folder, the system and user entries coincide and each path is
// listed once, so the usual ten roots shrink to six. The user scope wins for a shared path, while
// AAX has no user entry and stays system.
TEST(PluginLocations, HomeAndSystemRootAlike) {
    const PluginLocations locations = PluginFolders::locations("/Users/ana", "/Users/ana");
    const auto roots = PluginFolders::roots(locations);
    EXPECT_EQ(paths(roots),
              (std::vector<std::string>{
                  "/Users/ana/Library/Audio/Plug-Ins/VST", "/Users/ana/Library/Audio/Plug-Ins/VST3",
                  "/Users/ana/Library/Application Support/Avid/Audio/Plug-Ins",
                  "/Users/ana/Library/Application Support/Avid/Audio/Plug-Ins (Unused)",
                  "/Users/ana/Library/Audio/Plug-Ins/Components", "/Users/ana/Library/Audio/Plug-Ins/CLAP"}));
    EXPECT_EQ(roots[0].scope, user);
    EXPECT_EQ(roots[2].scope, system);
}

// A relative home, or one with "..", is kept exactly as given instead of being resolved or
// emptied. Folders are still built by appending to it, so the odd part remains visible in their
// paths.
TEST(PluginLocations, AHomeThatDoesNotNormaliseIsKept) {
    EXPECT_EQ(PluginFolders::locations("Users/ana").home, "Users/ana");
    const PluginLocations climbing = PluginFolders::locations("/Users/../ana");
    EXPECT_EQ(climbing.home, "/Users/../ana");
    EXPECT_EQ(PluginFolders::rootsForFormat(climbing, clap).back().path, "/Users/../ana/Library/Audio/Plug-Ins/CLAP");
}

// Extensions match in any letter case but only as a whole, so "components" is refused. The raw
// value lookup is stricter and does not take "VST2".
TEST(PluginFormat, FromBundleExtension) {
    EXPECT_EQ(PluginFolders::formatFromBundleExtension("VST3"), vst3);
    EXPECT_EQ(PluginFolders::formatFromBundleExtension("Vst3"), vst3);
    EXPECT_EQ(PluginFolders::formatFromBundleExtension("vst"), vst2);
    EXPECT_EQ(PluginFolders::formatFromBundleExtension("AAXPlugin"), aax);
    EXPECT_EQ(PluginFolders::formatFromBundleExtension("component"), au);
    EXPECT_EQ(PluginFolders::formatFromBundleExtension("components"), std::nullopt);
    EXPECT_EQ(PluginFolders::formatFromBundleExtension(""), std::nullopt);
    EXPECT_EQ(PluginFolders::formatFromBundleExtension("dll"), std::nullopt);
    EXPECT_EQ(json::fromRawValue<PluginFormat>("VST2"), std::nullopt);
    EXPECT_EQ(displayName(vst2), "VST (VST2)");
    EXPECT_EQ(displayName(au), "AU (Component)");
    EXPECT_EQ(displayName(clap), "CLAP");
}

}  // namespace
}  // namespace qm
