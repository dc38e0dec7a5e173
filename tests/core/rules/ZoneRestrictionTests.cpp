/*
 * Checks which paths zoneRestriction refuses to have removed, and with which text. A path that
 * holds a rule folder gets one text, a path inside such a folder gets another, and a recognised
 * unit or an unrelated path is free. Names decide first, but another path to the same folder is
 * found by device and inode. The last test covers the lighter check that forScan prepares for a
 * home without rule folders, and where its answers part from a fresh one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/rules/VerifiedCleanupRules.h"
#include "core/rules/ZoneRestriction.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

using CleanupRules::zoneRestriction;

// The "holds" texts are for a rule folder itself or a folder above it; the "inside" texts further
// down are for what lies within one.
const std::string holdsNode =
    "It holds node.js downloads kept by nvm, which are only moved to the Trash one by one under their own rule.";
const std::string holdsMaestro =
    "It holds maestro ios driver build caches, which are only moved to the Trash one by one under their own rule.";
const std::string holdsFirebase =
    "It holds firebase emulator downloads, which are only moved to the Trash one by one under their own rule.";
const std::string insideNode =
    "Only the node.js downloads kept by nvm that rule HS1 recognises are removed from ~/.nvm/.cache; everything "
    "else there stays.";
const std::string insideMaestro =
    "Only the maestro ios driver build caches that rule HS2 recognises are removed from ~/.maestro; everything else "
    "there stays.";

class ZoneRestrictionTest : public ::testing::Test {
protected:
    // Gives "free" when nothing is refused, so that both outcomes can be compared as plain text in
    // one table.
    std::string text(const std::string& path) const {
        const auto refusal = zoneRestriction(path, home);
        return refusal ? refusal->english.str() : "free";
    }

    testing::FixtureTree tree;
    std::string home = tree.folder("home").string();
};

TEST_F(ZoneRestrictionTest, TextsByWhereThePathLies) {
    tree.file("home/.nvm/.cache/notes.txt", 1);
    tree.folder("home/.maestro/maestro-x-driver-build");
    tree.folder("elsewhere/inside");
    tree.symlink("home/link", home + "/.maestro");
    struct Row {
        std::string path;
        std::string expected;
    };
    // The home holds several rule folders, and the node.js text is the one given. The .cache
    // folder does not exist in this tree and is judged by its name. Upper and lower case make no
    // difference inside .nvm. The link to .maestro is free as an item of its own, while a path
    // that goes through it is inside the rule folder.
    const std::vector<Row> rows{
        {home, holdsNode},
        {home + "/.cache", holdsFirebase},
        {"/", "It holds hidden-folder caches, which are only moved to the Trash one by one under their own rule."},
        {"/System/Volumes/Data",
         "It holds hidden-folder caches, which are only moved to the Trash one by one under "
         "their own rule."},
        {"/System/Volumes/Data" + home + "/.maestro", holdsMaestro},
        {home + "/.nvm/.cache/bin/node-v20.11.1-darwin-arm64", "free"},
        {home + "/.nvm/.cache/notes.txt", insideNode},
        {home + "/.NVM/.Cache/NOTES.txt", insideNode},
        {home + "/.nvm/.cache/bin", insideNode},
        {home + "/.cache/selenium/manager/0.4.15", "free"},
        {home + "/.cache/selenium/manager/0.4.15/selenium-manager",
         "Only the selenium driver downloads that rule HS4 recognises are removed from ~/.cache/selenium; everything "
         "else there stays."},
        {home + "/link/maestro-x-driver-build", insideMaestro},
        {home + "/link", "free"},
        {tree.path("elsewhere/inside").string(), "free"},
        {home + "/../x", "Its location could not be read, so nothing there is removed."},
        {"relative", "Its location could not be read, so nothing there is removed."},
    };
    for (const auto& row : rows) EXPECT_EQ(text(row.path), row.expected) << row.path;
}

TEST_F(ZoneRestrictionTest, AnotherNameOfARuleFolderIsRecognisedByIdentity) {
    tree.folder("home/.maestro");
    tree.symlink("alias", home);
    // The text is the one for the folder itself, although the path never mentions the home as the
    // rule knows it.
    EXPECT_EQ(text(tree.path("alias/.maestro").string()), holdsMaestro);
    // A unit name reached through a link is not its rule's unit: the link could lead anywhere.
    tree.folder("home/.cache/selenium/manager/0.4.15");
    EXPECT_EQ(text(tree.path("alias/.cache/selenium/manager/0.4.15").string()),
              "Only the selenium driver downloads that rule HS4 recognises are removed from ~/.cache/selenium; "
              "everything else there stays.");
    // The link is judged as an item of its own, so it stays free while the home it leads to would
    // be refused.
    EXPECT_EQ(text(tree.path("alias").string()), "free");
}

TEST_F(ZoneRestrictionTest, PlacesCompareFullDeviceNumbersAndRenderThePartsText) {
    const std::string folder = tree.folder("home/x").string();
    struct stat status {};
    ASSERT_EQ(::lstat(folder.c_str(), &status), 0);
    const auto place = CleanupRules::deviceInode(folder, false);
    ASSERT_TRUE(place.has_value());
    // The full device number is kept for comparing, while the text below narrows it to 32 bits.
    // Two devices that differ only in higher bits would share a text, but not a place.
    EXPECT_EQ(place->device, static_cast<std::int64_t>(status.st_dev));
    EXPECT_EQ(CleanupRules::deviceInodeText(folder, false),
              std::to_string(static_cast<std::int32_t>(status.st_dev)) + ":" + std::to_string(status.st_ino));
    // A missing item has no place at all, rather than one made of zeros that could match another.
    EXPECT_EQ(CleanupRules::deviceInode(folder + "/missing", true), std::nullopt);
}

TEST_F(ZoneRestrictionTest, AScanOfAHomeWithoutRuleFoldersJudgesPathsByTheirNamesAlone) {
    const VerifiedCleanupRules rules;
    tree.folder("home/Projects/app");
    // Must run before any rule folder is made: forScan gives an object only while the home has
    // none, as the last check of this test shows.
    const auto scanned = rules.forScan(home);
    ASSERT_NE(scanned, nullptr);
    const auto scanText = [&](const std::string& path, const std::string& asHome) {
        const auto refusal = scanned->zoneRefusal(path, asHome);
        return refusal ? refusal->english.str() : "free";
    };
    // Nothing exists at this path, so its name alone brings the refusal.
    EXPECT_EQ(scanText(home + "/.nvm/.cache/notes.txt", home), insideNode);
    EXPECT_EQ(scanText(home + "/Projects/app", home), "free");

    // A rule folder made once the scan began, here another name of the projects, is left to the
    // checks before removal; another home is asked as it is.
    tree.symlink("home/.maestro", home + "/Projects");
    EXPECT_EQ(scanText(home + "/Projects/app", home), "free");
    // The same path asked afresh is refused, because .maestro now leads to Projects and both have
    // one identity.
    EXPECT_EQ(text(home + "/Projects/app"), insideMaestro);
    const std::string other = tree.folder("other").string();
    tree.symlink("other/.maestro", home + "/Projects");
    // The scan was prepared for the first home only, so for another home the link is looked up and
    // found.
    EXPECT_EQ(scanText(home + "/Projects/app", other), insideMaestro);
    EXPECT_EQ(rules.forScan(home), nullptr) << "a rule folder there: a scan asks for every path";
}

}  // namespace
}  // namespace qm
