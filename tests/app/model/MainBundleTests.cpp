/*
 * Checks how a bundle is read from its Contents folder in a fixture tree: the values of a complete
 * Info.plist, the resources path, and the empty result for a cut-off or absent property list.
 */
#include <gtest/gtest.h>

#include "app/model/MainBundle.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

TEST(MainBundleTest, ReadsTheInfoPlistOfItsContentsFolder) {
    testing::FixtureTree tree;
    tree.file("Quillmoor.app/Contents/Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>dev.norvale.Quillmoor</string>
<key>CFBundleShortVersionString</key><string>1.2.3</string>
</dict></plist>)");
    const auto bundle = MainBundle::at(tree.path("Quillmoor.app/Contents"));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->identifier(), "dev.norvale.Quillmoor");
    EXPECT_EQ(bundle->shortVersion(), "1.2.3");
    EXPECT_EQ(bundle->resourcesPath(), tree.path("Quillmoor.app/Contents/Resources").string());
    // The property list above leaves this key out, so the lookup must come back without a value.
    EXPECT_FALSE(bundle->infoText("CFBundleVersion"));

    // This file exists but ends inside an open key element; the Missing folder below is not
    // created at all.
    tree.file("Broken.app/Contents/Info.plist", "<plist><dict><key>");
    EXPECT_FALSE(MainBundle::at(tree.path("Broken.app/Contents")));
    EXPECT_FALSE(MainBundle::at(tree.path("Missing.app/Contents")));
}

TEST(MainBundleTest, ATestProgramRunsOutsideAnyBundle) { EXPECT_FALSE(MainBundle::main()); }

}  // namespace
}  // namespace qm
