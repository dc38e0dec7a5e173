/*
 * Checks how unit turns a path and a home into a typed cleanup unit, and the name checks that go
 * with it. The path is folded, its components below the home are compared with the layouts of the
 * rules, and the result is either a kind with its parsed parts or nothing. The tests create no
 * files, so the expectations rest on path text alone. Accepted names are followed by near misses,
 * and one test sets unit against the separate helpers foldedPath and homeComponents over many
 * spellings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rules/CleanupUnitNames.h"
#include "core/rules/UnitRecognition.h"

namespace qm {
namespace {

using Shape = CleanupUnit::Shape;
using CleanupRules::unit;

// Only a spelling to compare with; no test here creates a folder at it.
const std::string unitsHome = "/Users/a";

TEST(UnitRecognition, NamesEachShapeBelowTheHomeFolder) {
    struct Row {
        std::string relative;
        CleanupRuleKind kind;
        Shape shape;
    };
    // Similar names part by small signs: ui-v1.11.7 is an unpacked download, with .zip added it is
    // the archive, and pubsub-emulator takes its version without a "v". A bare
    // dataconnect-emulator name is a program, not an unpacked folder.
    const std::vector<Row> rows{
        {".nvm/.cache/bin/node-v20.11.1-darwin-arm64",
         CleanupRuleKind::nodeDownload,
         {CleanupUnit::NodeBinary{"node-v20.11.1-darwin-arm64", "20.11.1"}}},
        {".nvm/.cache/bin/node-v18.0.0-darwin-x64",
         CleanupRuleKind::nodeDownload,
         {CleanupUnit::NodeBinary{"node-v18.0.0-darwin-x64", "18.0.0"}}},
        {".nvm/.cache/src/node-v20.11.1",
         CleanupRuleKind::nodeDownload,
         {CleanupUnit::NodeSource{"node-v20.11.1", "20.11.1"}}},
        {".maestro/maestro-iphonesimulator-driver-build/Build_1.0-x/ModuleCache.noindex",
         CleanupRuleKind::maestroDriverCache,
         {CleanupUnit::MaestroCache{"maestro-iphonesimulator-driver-build", "Build_1.0-x", "ModuleCache.noindex"}}},
        {".cache/firebase/emulators/firebase-database-emulator-v4.11.2.jar",
         CleanupRuleKind::firebaseEmulatorDownload,
         {CleanupUnit::FirebaseJar{"firebase-database-emulator", "4.11.2"}}},
        {".cache/firebase/emulators/ui-v1.11.7.zip",
         CleanupRuleKind::firebaseEmulatorDownload,
         {CleanupUnit::FirebaseZip{"ui", "1.11.7"}}},
        {".cache/firebase/emulators/ui-v1.11.7",
         CleanupRuleKind::firebaseEmulatorDownload,
         {CleanupUnit::FirebaseUnpacked{"ui", "1.11.7"}}},
        {".cache/firebase/emulators/pubsub-emulator-0.8.2.zip",
         CleanupRuleKind::firebaseEmulatorDownload,
         {CleanupUnit::FirebaseZip{"pubsub-emulator", "0.8.2"}}},
        {".cache/firebase/emulators/pubsub-emulator-0.8.2",
         CleanupRuleKind::firebaseEmulatorDownload,
         {CleanupUnit::FirebaseUnpacked{"pubsub-emulator", "0.8.2"}}},
        {".cache/firebase/emulators/dataconnect-emulator-1.3.4",
         CleanupRuleKind::firebaseEmulatorDownload,
         {CleanupUnit::FirebaseProgram{"dataconnect-emulator", "1.3.4"}}},
        {".cache/selenium/chromedriver/mac-arm64/120.0.6099.109",
         CleanupRuleKind::seleniumDownload,
         {CleanupUnit::SeleniumDriver{"chromedriver", "mac-arm64", "120.0.6099.109"}}},
        {".cache/selenium/geckodriver/mac-x64/0.34",
         CleanupRuleKind::seleniumDownload,
         {CleanupUnit::SeleniumDriver{"geckodriver", "mac-x64", "0.34"}}},
        {".cache/selenium/manager/0.4.15", CleanupRuleKind::seleniumDownload, {CleanupUnit::SeleniumManager{"0.4.15"}}},
    };
    for (const auto& row : rows) {
        const std::string path = unitsHome + "/" + row.relative;
        // Compares kind, path and shape together, so a right name filed under the wrong rule also
        // fails.
        EXPECT_EQ(unit(path, unitsHome), (CleanupUnit{row.kind, path, row.shape})) << row.relative;
    }
}

TEST(UnitRecognition, NamesNothingThatBreaksTheGrammar) {
    // Most entries are one step away from a valid name. Versions for node need exactly three parts
    // of at most nine digits, so 20.11 and 1234567890.1.1 both fail. The bytes \xD9\xA1 are a
    // digit outside ASCII, which must not count as one. A path below a unit, such as its bin
    // folder, is not the unit itself.
    for (const std::string relative : {
             ".nvm/.cache/bin/node-v20.11.1-darwin-x86",
             ".nvm/.cache/bin/node-v20.11-darwin-arm64",
             ".nvm/.cache/bin/node-v20.11.1.1-darwin-arm64",
             ".nvm/.cache/bin/node-v20.11.1",
             ".nvm/.cache/src/node-v20.11.1-darwin-arm64",
             ".nvm/.cache/bin/node-v20.11.1-darwin-arm64/bin",
             ".nvm/.cache/bin/node-v1234567890.1.1-darwin-arm64",
             ".nvm/.cache/src/node-v20..1",
             ".nvm/.cache/src/node-v20.\xD9\xA1.1",
             ".maestro/maestro-iphonesimulator-driver-build/.Build/ModuleCache.noindex",
             ".maestro/maestro-iphonesimulator-driver-build/Build 1/ModuleCache.noindex",
             ".maestro/maestro-iphonesimulator-driver-build/Build/Logs",
             ".maestro/maestro-iPhone-driver-build/Build/ModuleCache.noindex",
             ".maestro/maestro--driver-build/Build/ModuleCache.noindex",
             ".Maestro/maestro-iphonesimulator-driver-build/Build/ModuleCache.noindex",
             ".cache/firebase/emulators/firebase-database-emulator-4.11.2.jar",
             ".cache/firebase/emulators/ui-v1.11.zip",
             ".cache/selenium/chromedriver/linux64/120.0",
             ".cache/selenium/chromedriver/mac-arm64/120",
             ".cache/selenium/chromedriver/mac-arm64/1.2.3.4.5",
             ".cache/selenium/manager/0.4",
         }) {
        EXPECT_EQ(unit(unitsHome + "/" + relative, unitsHome), std::nullopt) << relative;
    }
    // Three whole paths with a valid ending: one under another home, one that reaches the home
    // through "..", and one that is not absolute. The ".." is refused rather than resolved, though
    // it would lead to a fitting name.
    EXPECT_EQ(unit("/Users/b/.cache/selenium/manager/0.4.15", unitsHome), std::nullopt);
    EXPECT_EQ(unit("/Users/a/x/../.cache/selenium/manager/0.4.15", unitsHome), std::nullopt);
    EXPECT_EQ(unit("Users/a/.cache/selenium/manager/0.4.15", unitsHome), std::nullopt);
}

TEST(UnitRecognition, FoldsTheDataVolumeAndNormalisesThePath) {
    // The /System/Volumes/Data prefix names the same place as the path without it, so it must be
    // gone from the stored path; otherwise one item could appear under two names.
    const auto named = unit("/System/Volumes/Data/Users/a/.cache/selenium/manager/0.4.15", unitsHome);
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->path, "/Users/a/.cache/selenium/manager/0.4.15");
    EXPECT_EQ(named->shape, (Shape{CleanupUnit::SeleniumManager{"0.4.15"}}));
    // Here the home carries the prefix and the path does not, so both sides must be folded before
    // they are compared. The double slash, the "." and the closing slash vanish too.
    EXPECT_EQ(unit("/Users/a//.cache/./selenium/manager/0.4.15/", "/System/Volumes/Data/Users/a")->path,
              "/Users/a/.cache/selenium/manager/0.4.15");
}

// Most paths are turned away from their first component below the home, without splitting
// them; none may be turned away whose components below the home begin with a rule folder.
TEST(UnitRecognition, TurnsAwayOnlyPathsWhoseComponentsBelowTheHomeNameNoUnit) {
    const std::string unitPath = ".cache/selenium/manager/0.4.15";
    // Covers homes with a closing slash, the root, an empty and a relative home, the data volume
    // prefix, two encodings of one accented name, and a home that is itself called .cache.
    const std::vector<std::string> homes{"/Users/a",
                                         "/Users/a/",
                                         "/",
                                         "",
                                         "Users/a",
                                         "/System/Volumes/Data/Users/a",
                                         "/Users/Jose\xCC\x81",
                                         "/Users/Jos\xC3\xA9",
                                         "/Users/a/.cache"};
    for (const std::string& given : homes) {
        // Each home is combined with fourteen paths. Leaving out the slash gives a sibling such as
        // /Users/a.cache/selenium/manager/0.4.15, which shares the home's text as a prefix but
        // does not lie below it.
        for (const std::string& path :
             {given, given + "/" + unitPath, given + "x/" + unitPath, given + "/x/" + unitPath, given + unitPath,
              given + "//" + unitPath, given + "/" + unitPath + "/", given + "/.CACHE/selenium/manager/0.4.15",
              given + "/.nvm", given + "/.maestro/a/b/c", given + "/.cachex/selenium/manager/0.4.15",
              "/Users/Jos\xC3\xA9/" + unitPath, "/System/Volumes/Data" + given + "/" + unitPath,
              "/Users/a/" + unitPath}) {
            // Works out the answer the slow way, by splitting the path, to have something
            // independent of any shortcut that unit takes. A path that cannot be folded has no
            // components and so counts as not below a rule folder.
            const auto folded = CleanupRules::foldedPath(path);
            const auto components = folded ? CleanupRules::homeComponents(*folded, given) : std::nullopt;
            // The comparison is exact, so .CACHE and .cachex do not count as rule folders here.
            const bool belowRuleFolder =
                components && !components->empty() &&
                (components->front() == ".cache" || components->front() == ".nvm" || components->front() == ".maestro");
            // Checks one direction only. For /Users/a/.nvm the first component fits although no
            // unit is named, so neither this check nor the next one applies.
            if (!belowRuleFolder) {
                EXPECT_EQ(unit(path, given), std::nullopt) << given << " " << path;
            }
            // Holds only if there are components and they equal these four; then unit must find
            // the item, however the path was spelled.
            if (components == std::vector<std::string>{".cache", "selenium", "manager", "0.4.15"}) {
                EXPECT_TRUE(unit(path, given).has_value()) << given << " " << path;
            }
        }
    }
}

TEST(UnitRecognition, TreatsCanonicallyEquivalentHomeSpellingsAlike) {
    // The first spelling holds the accented letter as one code point, the second as a plain e
    // followed by a combining accent. The bytes differ, so a bytewise comparison would put the
    // item outside its own home.
    const std::string composed = "/Users/Jos\xC3\xA9";
    const std::string decomposed = "/Users/Jose\xCC\x81";
    EXPECT_TRUE(unit(decomposed + "/.cache/selenium/manager/0.4.15", composed).has_value());
    EXPECT_TRUE(unit(composed + "/.cache/selenium/manager/0.4.15", decomposed).has_value());
}

TEST(UnitNames, NumericVersionsCountPartsAndDigits) {
    using CleanupRules::isNumericVersion;
    // The two numbers are the least and the greatest count of parts. "1.2" therefore fails with 3
    // and 3 but passes with 2 and 4.
    EXPECT_TRUE(isNumericVersion("1.2.3", 3, 3));
    // Nine digits are the longest part allowed; the next line adds a tenth and fails.
    EXPECT_TRUE(isNumericVersion("123456789.0.0", 3, 3));
    EXPECT_FALSE(isNumericVersion("1234567890.0.0", 3, 3));
    EXPECT_FALSE(isNumericVersion("1.2", 3, 3));
    EXPECT_TRUE(isNumericVersion("1.2", 2, 4));
    // An empty part fails wherever it stands, in the middle here and after the closing dot below.
    EXPECT_FALSE(isNumericVersion("1..2", 2, 4));
    EXPECT_FALSE(isNumericVersion("1.2.", 2, 4));
    EXPECT_FALSE(isNumericVersion("", 1, 4));
    // A sign is something many number parsers would accept, so the check must look at the
    // characters themselves.
    EXPECT_FALSE(isNumericVersion("+1.2", 2, 4));
    EXPECT_FALSE(isNumericVersion("1.2a", 2, 4));
}

TEST(UnitNames, NodeBinaryAndMaestroBuildNames) {
    EXPECT_EQ(CleanupRules::nodeBinaryName("node-v20.11.1-darwin-arm64"),
              (CleanupRules::NodeBinaryName{"20.11.1", "arm64"}));
    // The prefix and the ending are both there, but no version stands between them.
    EXPECT_EQ(CleanupRules::nodeBinaryName("node-v-darwin-arm64"), std::nullopt);
    EXPECT_TRUE(CleanupRules::isMaestroDriverBuildName("maestro-iphonesimulator-driver-build"));
    // Something must stand between "maestro-" and "-driver-build", and as the next line shows, a
    // capital letter in it is refused.
    EXPECT_FALSE(CleanupRules::isMaestroDriverBuildName("maestro-driver-build"));
    EXPECT_FALSE(CleanupRules::isMaestroDriverBuildName("maestro-iPhone-driver-build"));
}

}  // namespace
}  // namespace qm
