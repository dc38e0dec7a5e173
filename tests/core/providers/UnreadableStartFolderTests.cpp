#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/NameText.h"
#include "core/providers/DefaultProviders.h"
#include "core/system/ToolRunner.h"
#include "support/FakeTool.h"
#include "support/FixtureTree.h"
#include "support/UnprivilegedChild.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

const std::string simulatorDevices = R"({"devices": {"com.apple.CoreSimulator.SimRuntime.iOS-17-5": [
  {"dataPath": "HOME/Library/Developer/CoreSimulator/Devices/AAAA-1111/data", "udid": "AAAA-1111",
   "isAvailable": true, "state": "Shutdown", "name": "iPhone 15"}]}})";

// One folder a source starts from, with something in it the source would report.
struct StartFolder {
    ProviderID source;
    std::string folder;  // below the home
    std::vector<std::string> files;
};

// Every coverage row of a scan by the one source over the home, as "path · status" lines, each
// followed by ";". The scan runs as an unprivileged user, to whom mode 000 denies access.
std::string coverageOfScan(const testing::FixtureTree& tree, const ProviderID& source) {
    const std::string home = tree.path("home").string();
    ScanScope scope;
    scope.enabledProviders = {source};
    scope.projectRoots = {"~/Projects"};
    ScanContextFields fields = testing::contextFields(home, scope);
    fields.tools = std::make_shared<ToolRunner>();
    ProviderRegistry::SourceTools tools;
    tools.simulator = {ToolPath{tree.path("bin/xcrun").string()}, tree.path("Xcode.app").string()};
    const ScanResults results =
        testing::scanResults(ProviderRegistry::defaultProviders(tools), ScanContext(std::move(fields)));
    std::string rows;
    for (const LocationCoverage& row : results.coverage) {
        rows += replacingAll(row.path, home, "~") + " · " + row.status.summary().english + ";";
    }
    return rows;
}

// A start folder that is there but cannot be read gets a row saying so, never silence (nor, for
// the simulator devices, a count of devices none of which could be looked at).
TEST(UnreadableStartFolderTest, EachSourceReportsItsUnreadableStartFolder) {
    if (!testing::UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "needs root to drop privileges";
    const std::vector<StartFolder> cases{
        {"browserCaches", "Library/Application Support/Google/Chrome", {"Default/Cache/data_0"}},
        {"installers", "Downloads", {"Setup-1.2.dmg"}},
        {"finalCut", "Movies", {"Trip.fcpbundle/Trip/Render Files/a.mov"}},
        {"projectEnvironments", "Projects", {"app/package.json", "app/node_modules/x/index.js"}},
        {"actionsRunner", "actions-runner", {"run.sh", "bin/Runner.Listener", "externals.2.311.0/node"}},
        {"simulators", "Library/Developer/CoreSimulator/Devices", {"AAAA-1111/data/app.db"}},
    };
    for (const StartFolder& start : cases) {
        testing::FixtureTree tree;
        for (const std::string& file : start.files) tree.file("home/" + start.folder + "/" + file, 100);
        testing::FakeTool(tree.path("bin/xcrun"))
            .replying({"simctl", "list"}, replacingAll(simulatorDevices, "HOME", tree.path("home").string()))
            .replying({"simctl", "runtime"}, "{}")
            .install();
        tree.chmod("home/" + start.folder, 0);
        const auto outcome = testing::UnprivilegedChild().run([&] { return coverageOfScan(tree, start.source); });
        tree.chmod("home/" + start.folder, 0755);
        ASSERT_TRUE(outcome.succeeded) << start.source.rawValue << ": " << outcome.failure;
        const std::string row = "~/" + start.folder + " · Not scanned · It could not be read (access denied).;";
        EXPECT_NE(outcome.value.find(row), std::string::npos) << start.source.rawValue << ": " << outcome.value;
        EXPECT_EQ(outcome.value.find("~/" + start.folder + " · Scanned"), std::string::npos) << outcome.value;
    }
}

// A start folder that is not there is no fault: no row for it.
TEST(UnreadableStartFolderTest, AMissingStartFolderGetsNoRow) {
    testing::FixtureTree tree;
    tree.folder("home");
    for (const ProviderID source :
         {"browserCaches", "installers", "finalCut", "projectEnvironments", "actionsRunner"}) {
        EXPECT_EQ(coverageOfScan(tree, source), "") << source.rawValue;
    }
}

}  // namespace
}  // namespace qm
