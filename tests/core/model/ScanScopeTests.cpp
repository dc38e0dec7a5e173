/*
 * Tests the scope that decides where a scan looks and which providers run. Default scopes are
 * built over folders made on disk, because the project roots depend on what exists there. After
 * that includes() is put through a table, and the JSON form is checked for defaults, refusals and
 * round trips. An empty provider set means that ordinary providers are not restricted, not that
 * nothing is enabled.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base/Hashing.h"
#include "core/model/Json.h"
#include "core/model/ScanScope.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

ScanScope readScope(const std::string& text) { return json::Decoder::iso8601().read<ScanScope>(text); }

TEST(ScanScopeDefault, TakesExistingProjectFoldersInOrder) {
    testing::FixtureTree home;
    home.folder("src");
    home.folder("Code");
    // A plain file named dev is still listed, so existence is what counts; the Projects link leads
    // nowhere and is left out.
    home.file("dev", 1);
    home.symlink("Projects", "missing");
    const auto scope = ScanScope::defaultScope(home.path().string());
    const auto root = home.path().string();
    // This order is neither that of creation (src, Code, dev) nor alphabetical; it is
    // defaultScope's own.
    EXPECT_EQ(scope.projectRoots, (std::vector<std::string>{root + "/Code", root + "/src", root + "/dev"}));
}

TEST(ScanScopeDefault, FollowsLinksAndKeepsTheHomeTextAsGiven) {
    testing::FixtureTree home;
    home.folder("real");
    home.symlink("Developer", "real");
    // The added slash must survive, giving //Developer, and the link is listed under its own name
    // and not as real.
    const auto scope = ScanScope::defaultScope(home.path().string() + "/");
    EXPECT_EQ(scope.projectRoots, std::vector<std::string>{home.path().string() + "//Developer"});
}

TEST(ScanScopeDefault, SwitchesAndSources) {
    testing::FixtureTree home;
    const auto scope = ScanScope::defaultScope(home.path().string());
    EXPECT_TRUE(scope.includeHome && scope.includeKnownLocations && scope.includeDevelopmentLocations &&
                scope.includeRootCoverage);
    EXPECT_FALSE(scope.includeSystemLibrary || scope.deepScan || scope.verifyDuplicates || scope.lowIOMode ||
                 scope.includeAdvancedReview);
    EXPECT_TRUE(scope.projectRoots.empty() && scope.excludedPaths.empty() && scope.archiveDestinationRoots.empty());
    // Unlike a bare ScanScope, whose provider set is empty, the default names fifteen providers.
    // One of them, assistantStorage, is an advanced-review source although includeAdvancedReview
    // is off here.
    EXPECT_EQ(scope.enabledProviders.size(), 15u);
    EXPECT_TRUE(scope.enabledProviders.contains("assistantStorage"));
    EXPECT_FALSE(scope.enabledProviders.contains("pluginCleaner"));
    EXPECT_FALSE(scope.enabledProviders.contains("spotlight"));
}

TEST(ScanScopeIncludes, Table) {
    ScanScope everything;
    // Naming docker shuts out trash, yet the review switch lets in its three sources without their
    // being named.
    ScanScope dockerAndReview;
    dockerAndReview.enabledProviders = {"docker"};
    dockerAndReview.includeAdvancedReview = true;
    // Naming a review source does not run it while the switch is off. pluginCleaner runs in none
    // of the three scopes, named or not.
    ScanScope reviewNamedButOff;
    reviewNamedButOff.enabledProviders = {"hiddenHomeCleanup", "pluginCleaner"};

    struct Case {
        const ScanScope& scope;
        const char* source;
        bool runs;
    };
    const Case cases[] = {
        {everything, "trash", true},
        {everything, "docker", true},
        {everything, "pluginCleaner", false},
        {everything, "hiddenHomeCleanup", false},
        {everything, "hiddenHomeInventory", false},
        {everything, "assistantStorage", false},
        {dockerAndReview, "docker", true},
        {dockerAndReview, "hiddenHomeCleanup", true},
        {dockerAndReview, "hiddenHomeInventory", true},
        {dockerAndReview, "assistantStorage", true},
        {dockerAndReview, "trash", false},
        {dockerAndReview, "pluginCleaner", false},
        {reviewNamedButOff, "hiddenHomeCleanup", false},
        {reviewNamedButOff, "pluginCleaner", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.scope.includes(c.source), c.runs) << c.source;
    EXPECT_EQ(ScanScope::advancedReviewProviders(),
              (std::set<ProviderID>{"hiddenHomeCleanup", "hiddenHomeInventory", "assistantStorage"}));
}

TEST(ScanScopeJson, EmptyObjectGivesTheReadDefaults) {
    const auto scope = readScope("{}");
    EXPECT_EQ(scope, ScanScope{});
    EXPECT_TRUE(scope.includeHome && scope.includeKnownLocations && scope.includeDevelopmentLocations &&
                scope.includeRootCoverage);
    EXPECT_TRUE(scope.enabledProviders.empty());
    EXPECT_TRUE(scope.includes("docker"));

    const auto object = json::encode(scope, json::Encoder::shared());
    // Nine switches and four collections make thirteen: defaults are written out too, and an empty
    // provider set appears as an empty array.
    EXPECT_EQ(object.size(), 13u);
    EXPECT_EQ(object["enabledProviders"], json::Value::array());
}

// Null counts as absent, so includeHome keeps its default of true, and unknown keys are skipped. A
// wrong type is an error even for one element of a list, as with the 3 in projectRoots.
TEST(ScanScopeJson, NullTakesTheDefaultAndWrongTypesFail) {
    const auto scope = readScope(R"({"includeHome": null, "deepScan": true, "unknown": 5})");
    EXPECT_TRUE(scope.includeHome);
    EXPECT_TRUE(scope.deepScan);
    EXPECT_THROW(readScope(R"({"excludedPaths": "/x"})"), json::DecodingError);
    EXPECT_THROW(readScope(R"({"projectRoots": ["/a", 3]})"), json::DecodingError);
    EXPECT_THROW(readScope(R"({"lowIOMode": "yes"})"), json::DecodingError);
    EXPECT_THROW(readScope(R"([])"), json::DecodingError);
}

TEST(ScanScopeJson, RoundTripAndSetSemantics) {
    testing::FixtureTree home;
    home.folder("Code");
    auto scope = ScanScope::defaultScope(home.path().string());
    scope.excludedPaths = {"/b", "/a"};
    scope.archiveDestinationRoots = {"/Volumes/Archive"};
    scope.lowIOMode = true;
    const auto back = readScope(json::Encoder::shared().text(scope));
    EXPECT_EQ(back, scope);
    EXPECT_EQ(hashValue(back), hashValue(scope));

    // Providers form a set, so neither their order nor the repeated docker affects equality or
    // hash.
    const auto one = readScope(R"({"enabledProviders": ["docker", "trash", "docker"]})");
    const auto two = readScope(R"({"enabledProviders": ["trash", "docker"]})");
    EXPECT_EQ(one, two);
    EXPECT_EQ(hashValue(one), hashValue(two));
    // Project roots are a list, where order is part of the value.
    EXPECT_NE(readScope(R"({"projectRoots": ["/a", "/b"]})"), readScope(R"({"projectRoots": ["/b", "/a"]})"));
}

}  // namespace
}  // namespace qm
