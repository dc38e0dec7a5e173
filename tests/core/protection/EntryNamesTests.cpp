/*
 * Checks name and folder classifiers that work on plain strings: the names and entry lists are
 * passed in, so no folder has to exist on disk. The larger tables stream the name into each
 * assertion, so a failure shows which row broke. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/base/NameText.h"
#include "core/protection/EntryNames.h"
#include "core/protection/FolderRecognition.h"

namespace qm {
namespace {

TEST(EntryNamesTest, Extensions) {
    // The last dot decides, unless it is the name's first character: ".env" has no extension, but
    // in "..x" the last dot is at index 1, which gives "x".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a.tar.gz", "gz"}, {".env", ""}, {"..x", "x"}, {"README", ""}, {"a.", ""}, {".env.local", "local"}, {"", ""},
    };
    for (const auto& [name, extension] : cases) EXPECT_EQ(nameExtension(name), extension) << name;
    EXPECT_EQ(lastPathComponent("/a/b.c"), "b.c");
    EXPECT_EQ(lastPathComponent("/"), "/");
    EXPECT_EQ(lastPathComponent("name"), "name");
}

TEST(EntryNamesTest, BundleNames) {
    EXPECT_EQ(bundleStem("Foo.vst3"), "foo");
    // The stem ends at the first dot, unlike an extension, which starts after the last one.
    // ".hidden" therefore has an empty stem.
    EXPECT_EQ(bundleStem("Foo.Bar.component"), "foo");
    EXPECT_EQ(bundleStem("Ünïcode"), "ünïcode");
    EXPECT_EQ(bundleStem(".hidden"), "");
    EXPECT_TRUE(isCodeBundleName("Lead.APP"));
    EXPECT_TRUE(isCodeBundleName("Helper.xpc"));
    EXPECT_FALSE(isCodeBundleName("Lead.vst3"));
    // An extension with nothing before it names no bundle.
    EXPECT_FALSE(isCodeBundleName(".app"));
    // Empty text passes, so a caller that needs at least one character must check the length
    // itself.
    EXPECT_TRUE(isASCIIAlphanumeric(""));
    EXPECT_TRUE(isASCIIAlphanumeric("3f9A7c21"));
    EXPECT_FALSE(isASCIIAlphanumeric("3f9a_7c21"));
    EXPECT_FALSE(isASCIIAlphanumeric("３f9a7c21"));  // a full-width digit is no ASCII digit
}

TEST(EntryNamesTest, CodeArtifactNames) {
    // The last hyphen starts the suffix: "x-y.py-abcdef" splits into "x-y.py" and "abcdef", whose
    // six characters are just enough. Splitting at the first hyphen would leave "x", which has no
    // extension.
    const std::vector<std::pair<std::string, bool>> cases{
        {"main.js-3f9a7c21", true},
        {"x-y.py-abcdef", true},
        {"main.js-abc", false},         // the suffix is too short
        {"main.js-abcde", false},       // five is not more than five
        {"notes.txt-3f9a7c21", false},  // txt is no code extension
        {"main.JS-3f9a7c21", false},    // the extension is compared as it is
        {"main.js-3f9a7c2_", false},    // the suffix holds more than letters and digits
        {"main-3f9a7c21", false},       // no extension at all
        {"main.js", false},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(isCodeArtifactName(name), expected) << name;
}

TEST(EntryNamesTest, LicenceNoticeNames) {
    // A licence word alone is not enough: the pieces around it can still rule the name out, so
    // that key files are not taken for notices.
    const std::vector<std::pair<std::string, bool>> cases{
        {"license", true},
        {"copying.lesser", true},
        {"lodash.js.license.txt", true},
        {"license-mit.txt", true},
        {"react.license.txt", true},
        {"mit-license.md", true},
        {"license_apache_2.0.txt", true},
        {"licence-gpl-3.0.md", true},
        {"bsd-3-clause.licence", true},
        {"license.dat", false},      // a key file's extension
        {"json.license", false},     // the last piece names a key file
        {"license-key.txt", false},  // a key word
        {"serial-license.txt", false},
        {"licenses-for-product.json", false},  // "s" joins nothing
        {"license-.txt", false},               // too short
        {"licensefoo", false},
        {"license-" + std::string(40, 'a'), false},
        {"license-é", false},
        {"notes.txt", false},
        {"license-..-", true},  // separators alone leave no piece to object to
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(isLicenseNoticeName(name), expected) << name;
}

TEST(FolderRecognitionTest, Packages) {
    EXPECT_TRUE(looksLikePackage("requests-2.0.DIST-INFO", {}, ContentRole::generic));
    EXPECT_TRUE(looksLikePackage("x.egg-info", {}, ContentRole::generic));
    EXPECT_TRUE(looksLikePackage("META-INF", {}, ContentRole::generic));
    // This name is compared with its case, whereas the ".DIST-INFO" ending above matches in
    // capitals.
    EXPECT_FALSE(looksLikePackage("meta-inf", {}, ContentRole::generic));
    // The same name gives opposite answers here and on the next line: a framework counts as a
    // package only through the role passed in.
    EXPECT_TRUE(looksLikePackage("Tool.framework", {}, ContentRole::dependencyTree));
    EXPECT_FALSE(looksLikePackage("Tool.framework", {}, ContentRole::generic));
    // One manifest among the entries is enough, whatever the folder is called, but its case must
    // match.
    EXPECT_TRUE(looksLikePackage("x", {"README.md", "Package.swift"}, ContentRole::generic));
    EXPECT_FALSE(looksLikePackage("x", {"package.swift"}, ContentRole::generic));
    EXPECT_TRUE(looksLikePackage("x", {"rails.gemspec"}, ContentRole::generic));
    EXPECT_FALSE(looksLikePackage("x", {"notes.txt"}, ContentRole::generic));

    // Both the folder's name and an entry must fit; the next two lines each break one of these.
    EXPECT_TRUE(holdsPackageMetadata("dist-packages", {"six-1.16.egg-info"}));
    EXPECT_FALSE(holdsPackageMetadata("dist-packages", {"six"}));
    EXPECT_FALSE(holdsPackageMetadata("Site-Packages", {"six-1.16.dist-info"}));
}

TEST(FolderRecognitionTest, MusicWork) {
    // The words must stand alone: a space follows "Kit" here, while the "2" directly after "Kits"
    // below prevents a match.
    EXPECT_TRUE(isMusicContextFolder("My Drum Kit (2020)", {}));
    EXPECT_FALSE(isMusicContextFolder("Drum Kits2", {}));
    EXPECT_TRUE(isMusicContextFolder("Song.band", {}));
    // With a neutral folder name the entries decide, and "Mix.FLP" counts despite its capitals.
    EXPECT_TRUE(isMusicContextFolder("Untitled", {"notes.txt", "Mix.FLP"}));
    EXPECT_FALSE(isMusicContextFolder("Untitled", {"layout.xml", "App.proj"}));
    EXPECT_FALSE(isMusicContextFolder("Untitled", {}));
}

}  // namespace
}  // namespace qm
