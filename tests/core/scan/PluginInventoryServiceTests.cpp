/*
 * Runs the plug-in inventory scan over folder trees built on disk and checks the events it sends.
 * The fixture turns a temporary tree into a fake home and system root, builds a scan context from
 * them and collects the events into a vector, which the tests search for bundle rows and folder
 * coverage. A tree must be filled before the scan is run, because the events describe what was on
 * disk at that moment. The last test needs no tree: it asks for a row's description straight from
 * path strings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/plugins/PluginFolders.h"
#include "core/scan/PluginInventoryService.h"
#include "support/FixtureTree.h"
#include "support/PluginBundleFixture.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using testing::FixtureTree;
using testing::PluginBundleFixture;

// A fixture home and system root, scanned with the plug-in scan.
class PluginInventoryServiceTest : public ::testing::Test {
protected:
    PluginInventoryServiceTest() : home(tree.path("Users/ana")), system(tree.path("sys")) {}

    // The plug-in locations come from the fixture's two roots, so the folders scanned lie inside
    // the tree and not in the machine's own Library.
    ScanContext context() const {
        ScanContextFields fields = testing::contextFields(home);
        fields.pluginLocations = PluginFolders::locations(home, system);
        return ScanContext(std::move(fields));
    }
    std::vector<PluginScanEvent> scan(const ScanContext& scanContext) const {
        std::vector<PluginScanEvent> events;
        PluginInventoryService::scan(scanContext, [&](PluginScanEvent event) { events.push_back(std::move(event)); });
        return events;
    }
    // Relative to the tree, as its writing calls take it. Coverage carries full paths, so pass
    // this through tree.path before looking a folder up.
    std::string userFolder(const std::string& name) const { return "Users/ana/Library/Audio/Plug-Ins/" + name; }
    // Compares the path as exact text and returns null when no folder event has it. The pointer
    // points into the given events, so they must outlive it.
    static const PluginRootCoverage* coverageOf(const std::vector<PluginScanEvent>& events, const std::string& path) {
        for (const auto& event : events) {
            if (const auto* root = std::get_if<PluginScanEvent::Root>(&event.value);
                root && root->coverage.root.path == path) {
                return &root->coverage;
            }
        }
        return nullptr;
    }
    // Keeps the notes in their order, so a comparison checks their sequence as well as their
    // wording.
    static std::vector<std::string> notes(const PluginRootCoverage& coverage) {
        std::vector<std::string> english;
        for (const auto& note : coverage.notes) english.push_back(note.english);
        return english;
    }

    // Must stay declared before the two roots: members are initialised in declaration order, and
    // the constructor asks the tree for both paths.
    FixtureTree tree;
    std::string home;
    std::string system;
};

// Cancelling comes before the scan starts, so not even the hosts event that opens a normal scan is
// sent.
TEST_F(PluginInventoryServiceTest, ACancelledScanSendsOnlyItsEnd) {
    const ScanContext scanContext = context();
    scanContext.control->cancel();
    const auto events = scan(scanContext);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::get<PluginScanEvent::Finished>(events[0].value).cancelled);
}

// Each entry put in the folder tests one rule of the walk. Vendor/Line/Set is three folders deep,
// so Deep.vst3 is still found, while Four would be a fourth level and TooDeep.vst3 gets no row.
TEST_F(PluginInventoryServiceTest, AFolderGivesItsRowsThenItsCoverage) {
    const std::string vst3 = userFolder("VST3");
    PluginBundleFixture{}.write(tree, vst3 + "/Synth 10.vst3");
    PluginBundleFixture{}.write(tree, vst3 + "/Synth 2.vst3");
    PluginBundleFixture{}.write(tree, vst3 + "/Vendor/Line/Set/Deep.vst3");
    PluginBundleFixture{}.write(tree, vst3 + "/Vendor/Line/Set/Four/TooDeep.vst3");
    tree.file(vst3 + "/File.vst3", "x");
    tree.symlink(vst3 + "/Link.vst3", "../Elsewhere/Link.vst3");
    tree.folder(vst3 + "/Old.vst");
    tree.folder(vst3 + "/Contents");
    tree.folder(vst3 + "/Boxed/Contents");
    tree.file(vst3 + "/.DS_Store", "x");
    tree.symlink(vst3 + "/Loose", "/tmp");

    const auto events = scan(context());
    ASSERT_GE(events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<PluginScanEvent::Hosts>(events.front().value));
    EXPECT_FALSE(std::get<PluginScanEvent::Finished>(events.back().value).cancelled);

    std::vector<std::string> rows;
    // Zero is the place of the hosts event, so a folder whose coverage never came cannot pass for
    // the expected index.
    std::size_t coverageIndex = 0;
    for (std::size_t index = 0; index < events.size(); ++index) {
        if (const auto* row = std::get_if<PluginScanEvent::Bundle>(&events[index].value)) {
            rows.push_back(row->candidate.location);
        }
        if (const auto* root = std::get_if<PluginScanEvent::Root>(&events[index].value);
            root && root->coverage.root.path == tree.path(vst3).string()) {
            coverageIndex = index;
        }
    }
    const std::string folder = tree.path(vst3);
    // Numbers in names sort by value, so 2 comes before 10, where plain text order would reverse
    // them. The linked bundle follows the real ones, although Link sorts before Synth.
    EXPECT_EQ(rows, (std::vector<std::string>{folder + "/Synth 2.vst3", folder + "/Synth 10.vst3",
                                              folder + "/Vendor/Line/Set/Deep.vst3", folder + "/Link.vst3"}));
    EXPECT_EQ(coverageIndex, 8u);  // hosts, the three folders before it, its four rows, then it

    const auto* coverage = coverageOf(events, folder);
    ASSERT_NE(coverage, nullptr);
    // Old.vst, Contents and Boxed with its inner Contents make up the three bundles of another
    // kind. The .DS_Store file is passed over without a note.
    EXPECT_EQ(notes(*coverage),
              (std::vector<std::string>{
                  "1 linked bundle: not followed, never removed", "1 linked folder or file: not followed",
                  "1 file with a VST3 name that is not a bundle", "3 bundles of another kind, not offered here",
                  "1 folder deeper than 3 vendor folders, not opened"}));
    const auto* partial = std::get_if<LocationStatus::Partial>(&coverage->status.value);
    ASSERT_NE(partial, nullptr);
    // Four rows came but three items are counted: the link has a row without being a bundle found
    // here.
    EXPECT_EQ(partial->items, 3);
    EXPECT_EQ(partial->denied, 1);
}

// The link's target does not exist, which shows that its row is made from the link itself.
TEST_F(PluginInventoryServiceTest, BundleRowsAreAssessedAndLinkRowsNeverOffered) {
    const std::string au = "sys/Library/Audio/Plug-Ins/Components";
    PluginBundleFixture{}.write(tree, au + "/A/B/Synth.component");
    tree.symlink(userFolder("CLAP") + "/Linked.clap", "Missing.clap");
    const auto events = scan(context());

    std::optional<Candidate> bundle;
    std::optional<Candidate> link;
    // The tree holds one bundle and one link, so a row without removal methods must be the link
    // and the other the bundle.
    for (const auto& event : events) {
        if (const auto* row = std::get_if<PluginScanEvent::Bundle>(&event.value)) {
            (row->candidate.availableMethods.empty() ? link : bundle) = row->candidate;
        }
    }
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->group, "AU (Component)");
    // The owner is the first folder below the plug-in folder, A, and not B, the one that directly
    // holds the bundle.
    EXPECT_EQ(bundle->owner(), LocalizedMessage::verbatim("A"));
    EXPECT_EQ(bundle->summary.key, "plugins.inventory.bundle.summary.system");
    EXPECT_EQ(bundle->evidence.front().title.english, "A AU bundle in " + tree.path(au).string() + "/A/B");
    EXPECT_TRUE(bundle->pluginBundle());
    ASSERT_TRUE(bundle->pluginSummary());
    EXPECT_EQ(bundle->pluginSummary()->architectures.label().english, "Apple silicon");

    ASSERT_TRUE(link);
    EXPECT_EQ(link->group, "CLAP");
    EXPECT_EQ(link->itemClass, ItemClass::notInspected);
    EXPECT_EQ(link->summary.english, "A symbolic link with a CLAP plug-in's name, pointing to Missing.clap.");
    EXPECT_EQ(link->size, SizeMeasurement::unavailable());
    EXPECT_FALSE(link->isSelectable());
}

// A process table that counts its readings.
class CountedPluginProcesses final : public ProcessInspecting {
public:
    // The counter is mutable because this method is const. The pid and name given here reappear in
    // the restriction text the test looks for.
    std::vector<RunningProcess> runningProcesses() const override {
        ++reads;
        return {{7, 1, 501, "Live", "/Applications/Live.app/Contents/MacOS/Live"}};
    }
    mutable int reads = 0;
};

// Every bundle's assessment looks at the running programs; the scan reads the table once a second,
// not once per bundle, and still sees the host running.
TEST_F(PluginInventoryServiceTest, TheBundlesShareReadingsOfTheProcessTable) {
    constexpr int bundles = 20;
    for (int index = 0; index < bundles; ++index) {
        PluginBundleFixture{}.write(tree, userFolder("VST3") + "/Synth" + std::to_string(index) + ".vst3");
    }
    ScanContextFields fields = testing::contextFields(home);
    fields.pluginLocations = PluginFolders::locations(home, system);
    // Kept here as well as in the context, so the count can still be read after the scan.
    const auto table = std::make_shared<CountedPluginProcesses>();
    fields.processes = table;
    int rows = 0;
    for (const auto& event : scan(ScanContext(std::move(fields)))) {
        const auto* row = std::get_if<PluginScanEvent::Bundle>(&event.value);
        if (!row) continue;
        ++rows;
        EXPECT_TRUE(std::ranges::any_of(row->candidate.restrictions(), [](const Restriction& restriction) {
            const auto* excluded = std::get_if<Restriction::Excluded>(&restriction.value);
            return excluded && excluded->reason.english.starts_with("Live is running (pid 7)");
        })) << row->candidate.location;
    }
    EXPECT_EQ(rows, bundles);
    EXPECT_GE(table->reads, 1);
    // Fewer than 20 readings for 20 bundles means that some shared one. The exact number depends
    // on how long the scan takes, so it is not fixed here.
    EXPECT_LT(table->reads, bundles);
}

// Four outcomes side by side: a linked folder, a file in a folder's place, a folder never created,
// and an empty one, which still counts as scanned.
TEST_F(PluginInventoryServiceTest, FoldersThatAreNotWalked) {
    tree.folder("Elsewhere");
    tree.symlink(userFolder("VST"), tree.path("Elsewhere"));
    tree.file(userFolder("CLAP"), "x");
    tree.folder("sys/Library/Audio/Plug-Ins/VST3");
    const auto events = scan(context());
    const auto statusOf = [&](const std::string& rel) { return coverageOf(events, tree.path(rel))->status; };
    EXPECT_EQ(std::get<LocationStatus::NotScanned>(statusOf(userFolder("VST")).value).reason.key,
              "plugins.inventory.root.symlink");
    EXPECT_EQ(std::get<LocationStatus::NotScanned>(statusOf(userFolder("CLAP")).value).reason.key,
              "plugins.inventory.root.notAFolder");
    EXPECT_TRUE(std::holds_alternative<LocationStatus::NotPresent>(statusOf(userFolder("Components")).value));
    EXPECT_TRUE(std::holds_alternative<LocationStatus::Scanned>(statusOf("sys/Library/Audio/Plug-Ins/VST3").value));
}

// Here the link is a parent of the plug-in folder, not the folder itself. VST3 does exist behind
// it, so following the link would find a folder to walk; the reason names the link that stopped
// it.
TEST_F(PluginInventoryServiceTest, ALinkOnTheWayToAUserFolder) {
    tree.folder("Elsewhere/Plug-Ins/VST3");
    tree.folder("Users/ana/Library");
    tree.symlink("Users/ana/Library/Audio", tree.path("Elsewhere"));
    const auto events = scan(context());
    const auto* coverage = coverageOf(events, tree.path(userFolder("VST3")));
    ASSERT_NE(coverage, nullptr);
    EXPECT_EQ(std::get<LocationStatus::NotScanned>(coverage->status.value).reason.english,
              "~/Library/Audio is a symbolic link; not followed.");
}

TEST(PluginInventoryRows, BundleDescriptionOfAUserBundle) {
    const ScanContext context = testing::makeContext("/Users/ana");
    const PluginRoot root{PluginFormat::vst3, PluginRootScope::user, "/Users/ana/Library/Audio/Plug-Ins/VST3", false};
    const auto description =
        PluginInventoryService::bundleDescription(root.path + "/My.Synth.v2.vst3", {}, root, context);
    // Only the last extension is dropped, so the other dots in the name stay. The bundle lies
    // directly in the root with no vendor folder between, hence no owner.
    EXPECT_EQ(description.name, LocalizedMessage::verbatim("My.Synth.v2"));
    EXPECT_FALSE(description.owner);
    EXPECT_EQ(description.group, "VST3");
    EXPECT_EQ(description.summary.key, "plugins.inventory.bundle.summary.user");
    EXPECT_EQ(description.evidence.front().title.english, "A VST3 bundle in ~/Library/Audio/Plug-Ins/VST3");
    EXPECT_EQ(description.contentRole, ContentRole::pluginBundle);
    // This root has system scope too, yet its summary is the one for unused folders: that case
    // wins over the scope.
    const PluginRoot unused{PluginFormat::aax, PluginRootScope::system,
                            "/Library/Application Support/Avid/Audio/Plug-Ins (Unused)", true};
    EXPECT_EQ(PluginInventoryService::bundleDescription(unused.path + "/X.aaxplugin", {}, unused, context).summary.key,
              "plugins.inventory.bundle.summary.unusedFolder");
}

}  // namespace
}  // namespace qm
