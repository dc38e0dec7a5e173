/*
 * Checks how a ScanContext maps paths between "~" text and absolute form, decides what is granted
 * or excluded, and walks folders under a shared budget of permits. The first tests edit a set of
 * fields, build a context from them and compare its answers as text. The fixture tests build a
 * small real tree, list and measure it, and use the budget's permits as a gate that holds a
 * measurement still while its state is looked at. A test that takes permits gives them back before
 * it ends, since the counts it compares depend on that.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/concurrency/CancellationError.h"
#include "core/scan/ScanContext.h"
#include "support/FixtureTree.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using testing::contextFields;
using testing::makeContext;

// Expected paths are made by appending "/..." to this, so it must not end in a slash.
const std::string home = "/Users/me";

// The optional keeps two cases apart: with no list at all "/anything" is granted, while with an
// empty list even the home is refused.
ScanContext withRoots(std::optional<std::vector<std::string>> roots) {
    auto fields = contextFields(home);
    fields.grantedRoots = std::move(roots);
    return ScanContext(std::move(fields));
}

TEST(ScanContextTest, ExpandAndDisplayTheHome) {
    const auto context = makeContext(home);
    EXPECT_EQ(context.expand("~"), home);
    EXPECT_EQ(context.expand("~/Library"), home + "/Library");
    // A tilde stands for the home when it is the whole text or is followed by a slash. "~other/x"
    // and a tilde later in the path come back unchanged.
    EXPECT_EQ(context.expand("~other/x"), "~other/x");
    EXPECT_EQ(context.expand("/tmp/~"), "/tmp/~");
    EXPECT_EQ(context.display(home), "~");
    EXPECT_EQ(context.display(home + "/Documents"), "~/Documents");
    // The match has to end at a path component: "/Users/mex" begins with the text of the home but
    // is a sibling of it, so it is not shortened.
    EXPECT_EQ(context.display(home + "x"), home + "x");
}

TEST(ScanContextTest, GrantedRoots) {
    EXPECT_TRUE(withRoots(std::nullopt).isGranted("/anything"));
    EXPECT_FALSE(withRoots(std::vector<std::string>{}).isGranted("/Users/me"));
    const auto everything = withRoots(std::vector<std::string>{"/"});
    EXPECT_TRUE(everything.isGranted("/etc"));
    // The root "/" grants even a path that is relative and holds "..", which a narrower root
    // refuses.
    EXPECT_TRUE(everything.isGranted("relative/../path"));
    // The first root does not normalise. It must neither grant anything here nor keep the second
    // root from being used.
    const auto mine = withRoots(std::vector<std::string>{"not normal/..", "/Users/me"});
    EXPECT_TRUE(mine.isGranted("/Users/me"));
    EXPECT_TRUE(mine.isGranted("/Users/me/Library"));
    EXPECT_TRUE(mine.isGranted("~/Library"));
    // "/Users/meow" shares the nine characters of the root "/Users/me", so a bare prefix
    // comparison would let it through.
    EXPECT_FALSE(mine.isGranted("/Users/meow"));
}

TEST(ScanContextTest, PathThatDoesNotNormaliseIsNotGrantedByItsRawText) {
    const auto mine = withRoots(std::vector<std::string>{"/Users/me"});
    // The text starts with the granted root, but its two ".." steps climb to "/" and the path ends
    // at "/etc/x".
    EXPECT_FALSE(mine.isGranted("/Users/me/../../etc/x"));
    // The length is given because a plain C string would end at the NUL: "/Users/me/a" is 11
    // characters, the NUL the 12th and "b" the 13th.
    EXPECT_FALSE(mine.isGranted(std::string_view("/Users/me/a\0b", 13)));
    EXPECT_FALSE(mine.isGranted("Users/me/x"));
}

TEST(ScanContextTest, WithinAndExcluded) {
    auto fields = contextFields(home);
    // The exclusion is written with a tilde, and the checks below ask with both spellings, so both
    // sides have to be expanded before they are compared.
    fields.scope.excludedPaths = {"~/Projects"};
    const ScanContext context(std::move(fields));
    EXPECT_TRUE(context.isPathWithin("~/Downloads", home + "/Downloads/a.dmg"));
    EXPECT_TRUE(context.isPathWithin("/", "/anything"));
    // A parent that does not normalise contains nothing, even where its text begins with the path
    // asked about.
    EXPECT_FALSE(context.isPathWithin("a/../b", "a"));
    EXPECT_TRUE(context.isExcludedFromScan("~/Projects/app"));
    EXPECT_TRUE(context.isExcludedFromScan(home + "/Projects"));
    EXPECT_FALSE(context.isExcludedFromScan("~/ProjectsOld"));
    // A relative path cannot be placed against the exclusions, and the answer is then to leave it
    // out of the scan.
    EXPECT_TRUE(context.isExcludedFromScan("relative/path"));
}

TEST(ScanContextTest, DescentExclusionsLeaveOutTheCloudRootTheWalkStartsIn) {
    auto fields = contextFields(home);
    fields.scope.excludedPaths = {"~/Projects", "/Volumes/X"};
    const ScanContext context(std::move(fields));
    const std::string mobile = home + "/Library/Mobile Documents";
    const std::string cloud = home + "/Library/CloudStorage";
    // The order matters to this comparison: first the scope's own exclusions, expanded and in
    // their given order, then the two cloud roots.
    EXPECT_EQ(context.descentExclusions("~/Library/Caches"),
              (std::vector<std::string>{home + "/Projects", "/Volumes/X", mobile, cloud}));
    // Starting inside one cloud root drops that root alone from the list. The other stays, so the
    // walk still cannot enter it.
    EXPECT_EQ(context.descentExclusions(mobile + "/com~apple~CloudDocs"),
              (std::vector<std::string>{home + "/Projects", "/Volumes/X", cloud}));
    // A path that does not normalise is compared as it was passed, so its climb out of a cloud
    // folder ("..") cannot open that folder to the walk.
    EXPECT_EQ(context.descentExclusions("~/Library/Mobile Documents/.."),
              (std::vector<std::string>{home + "/Projects", "/Volumes/X", mobile, cloud}));
}

TEST(ScanContextTest, DefaultMeasureOptionsFollowTheScope) {
    auto fields = contextFields(home);
    fields.scope.lowIOMode = true;
    // The fields are copied here, not moved, because the same set is changed and used again for
    // the deep scan below.
    const ScanContext quick(fields);
    EXPECT_EQ(quick.defaultMeasureOptions(),
              (MeasureOptions{.maxEntries = 400'000, .timeBudget = 45, .stallTimeout = 20, .lowIO = true}));
    fields.scope.deepScan = true;
    const ScanContext deep(fields);
    // A deep scan goes back to the default entry and time limits, but low I/O mode is a separate
    // choice and is kept.
    EXPECT_EQ(deep.defaultMeasureOptions(), MeasureOptions{.lowIO = true});
}

TEST(ScanContextTest, DefaultsOfAppsAndPluginLocations) {
    // The home is given with the data volume's prefix and a trailing slash. The plugin locations
    // below must hold it as "/Users/me", without either.
    auto fields = contextFields("/System/Volumes/Data/Users/me/");
    // A null here is replaced during construction, so code using the context finds an object in
    // its place.
    fields.apps = nullptr;
    const ScanContext context(std::move(fields));
    ASSERT_NE(context.apps, nullptr);
    EXPECT_EQ(context.pluginLocations, (PluginLocations{"/Users/me", "/"}));
    EXPECT_NE(context.cleanupRules, nullptr);
    EXPECT_NE(context.pluginRules, nullptr);
}

TEST(ScanContextTest, AdvancedReviewCopy) {
    const auto plain = makeContext(home);
    // Without a review control the copy goes on obeying the scan's own control, so cancelling the
    // scan reaches it too.
    const auto copy = plain.forAdvancedReview();
    EXPECT_EQ(copy.control, plain.control);
    EXPECT_EQ(copy.advancedReviewControl, nullptr);
    auto fields = contextFields(home);
    fields.advancedReviewControl = std::make_shared<ScanControl>();
    const ScanContext withReview(fields);
    const auto review = withReview.forAdvancedReview();
    // With a review control, that one becomes the copy's main control and the separate slot is
    // emptied. Code handed the copy therefore checks a single place.
    EXPECT_EQ(review.control, fields.advancedReviewControl);
    EXPECT_EQ(review.advancedReviewControl, nullptr);
    // Both contexts point to the same budget, so review work and ordinary work draw on one set of
    // permits.
    EXPECT_EQ(review.ioBudget, withReview.ioBudget);
}

TEST(ScanContextTest, QuitAction) {
    const auto message = ScanContext::quitAction("X");
    EXPECT_EQ(message.key, "core.scan.quitAction.askToQuit");
    EXPECT_EQ(message.english, "Quit X before removal (you will be asked).");
    // The name is carried as an argument as well as inside the finished English text, and both
    // must agree.
    ASSERT_EQ(message.arguments().size(), 1u);
    EXPECT_EQ(message.arguments()[0], LocalizedMessage::Argument::text("X"));
}

class ScanContextFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // "b" is made before "a", so a listing that kept the order of creation would fail the
        // sorted comparisons below.
        tree.file("home/folder/b", 3);
        tree.file("home/folder/a", 5);
        tree.file("home/folder/c/d", 7);
    }
    // The order of these three members matters: the home path is taken from the tree, and the
    // context is built from the home path.
    testing::FixtureTree tree;
    std::string homePath = tree.path("home").string();
    ScanContext context = makeContext(homePath);
};

TEST_F(ScanContextFilesTest, ListGivesDirectChildrenSorted) {
    const auto listing = context.list("~/folder");
    ASSERT_TRUE(listing.has_value());
    std::vector<std::string> paths;
    for (const auto& entry : listing->entries) paths.push_back(entry.path);
    // The folder "c" appears as an entry itself, and "c/d" below it is not listed.
    EXPECT_EQ(paths,
              (std::vector<std::string>{homePath + "/folder/a", homePath + "/folder/b", homePath + "/folder/c"}));
}

TEST_F(ScanContextFilesTest, FilesGivesRegularFilesAtAnyDepth) {
    const auto listing = context.files("~/folder");
    ASSERT_TRUE(listing.has_value());
    std::vector<std::string> paths;
    for (const auto& entry : listing->entries) paths.push_back(entry.path);
    // Here "c" is walked through but not reported, since it is no regular file. Its file "d" takes
    // its place.
    EXPECT_EQ(paths,
              (std::vector<std::string>{homePath + "/folder/a", homePath + "/folder/b", homePath + "/folder/c/d"}));
}

TEST_F(ScanContextFilesTest, MissingPathTakesNoPermit) {
    // Both permits are taken first, so a lookup that asked for one before finding the path missing
    // would block this test for good.
    context.ioBudget->acquire();
    context.ioBudget->acquire();
    EXPECT_FALSE(context.list("~/missing").has_value());
    EXPECT_FALSE(context.files("~/missing").has_value());
    context.ioBudget->release();
    context.ioBudget->release();
}

// Without its own look first, a measurement answers as one with it: none for nothing there, and
// every permit back.
TEST_F(ScanContextFilesTest, MeasurementOfAFoundPathAnswersAsOneThatLooksFirst) {
    tree.symlink("home/link", "folder");
    // The cases cover a folder, a link to it, a file, a missing name and a path that runs through
    // a regular file.
    for (const char* path : {"~/folder", "~/link", "~/folder/b", "~/missing", "~/folder/b/below"}) {
        const auto found = context.measureFound(path, ContentRole::generic, {}, std::nullopt, false, true);
        const auto looked = context.measure(path, ContentRole::generic, {}, std::nullopt, false, true);
        ASSERT_EQ(found.has_value(), looked.has_value()) << path;
        if (found) {
            EXPECT_EQ(found->size, looked->size) << path;
            EXPECT_EQ(found->inspection.digest, looked->inspection.digest) << path;
        }
        EXPECT_EQ(context.ioBudget->available(), 2) << path;
    }
}

TEST_F(ScanContextFilesTest, MeasurementWaitsForAPermitOfTheSharedBudget) {
    context.ioBudget->acquire();
    context.ioBudget->acquire();
    std::optional<MeasurementResult> measured;
    std::thread walker(
        [&] { measured = context.measure("~/folder", ContentRole::generic, {}, std::nullopt, false, true); });
    while (context.ioBudget->waiting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Reading the result here does not race with the walker, which is held at the budget until the
    // release on the next line.
    EXPECT_FALSE(measured.has_value());
    context.ioBudget->release();
    walker.join();
    ASSERT_TRUE(measured.has_value());
    EXPECT_EQ(measured->size.fileCount, 3);
    // One permit is back from the walker. The test still holds the other until its last line.
    EXPECT_EQ(context.ioBudget->available(), 1);
    context.ioBudget->release();
}

TEST_F(ScanContextFilesTest, CancelledMeasurementGivesThePermitBack) {
    context.control->cancel();
    EXPECT_THROW(context.measure("~/folder", ContentRole::generic, {}, std::nullopt, false, true), CancellationError);
    // The throw must not leave a permit taken, or later measurements on the same budget would have
    // fewer to share.
    EXPECT_EQ(context.ioBudget->available(), 2);
}

TEST_F(ScanContextFilesTest, OnlyPlainMeasurementsAreSharedWithinTheScan) {
    context.sharedMeasurements = std::make_shared<SharedMeasurements>();
    ASSERT_EQ(context.measure("~/folder", ContentRole::generic, {}, std::nullopt, false, false)->size.fileCount, 3);
    // The added file tells a remembered answer from a new walk: 3 files mean the first result was
    // reused, 4 mean the folder was read again.
    tree.file("home/folder/e", 1);
    ScanContext unshared = context;
    unshared.sharedMeasurements = nullptr;
    const struct {
        const char* name;
        // The cases hold references, so both contexts have to outlive the table.
        const ScanContext& measuring;
        ContentRole role;
        std::set<ProtectionCategory> exempted;
        std::optional<MeasureOptions> options;
        bool manifest;
        bool protection;
        std::int64_t files;
    } cases[] = {
        {"the same plain measurement", context, ContentRole::generic, {}, std::nullopt, false, false, 3},
        {"with protection", context, ContentRole::generic, {}, std::nullopt, false, true, 4},
        {"with a manifest", context, ContentRole::generic, {}, std::nullopt, true, false, 4},
        {"with options", context, ContentRole::generic, {}, MeasureOptions{}, false, false, 4},
        {"of another role", context, ContentRole::dependencyTree, {}, std::nullopt, false, false, 4},
        {"with exemptions",
         context,
         ContentRole::generic,
         {ProtectionCategory::credentials},
         std::nullopt,
         false,
         false,
         4},
        {"without sharing", unshared, ContentRole::generic, {}, std::nullopt, false, false, 4},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto result =
            test.measuring.measure("~/folder", test.role, test.exempted, test.options, test.manifest, test.protection);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->size.fileCount, test.files);
    }
    EXPECT_EQ(context.ioBudget->available(), 2);
}

// A plain measurement asked for while another caller makes it waits for that one's result
// instead of walking beside it (it takes no permit); the file added meanwhile shows in both.
TEST_F(ScanContextFilesTest, APlainMeasurementBeingMadeIsWaitedFor) {
    context.sharedMeasurements = std::make_shared<SharedMeasurements>();
    context.ioBudget->acquire();
    context.ioBudget->acquire();
    // The arguments are those of a plain measurement: no exemptions, options, manifest or
    // protection. Changing one would take the call out of sharing.
    const auto plain = [this] {
        return context.measure("~/folder", ContentRole::generic, {}, std::nullopt, false, false);
    };
    std::optional<MeasurementResult> first;
    std::optional<MeasurementResult> second;
    std::thread making([&] { first = plain(); });
    while (context.ioBudget->waiting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread waiting([&] { second = plain(); });
    // As a fault, the second would wait for a permit of its own.
    while (context.sharedMeasurements->waitingCallers() == 0 && context.ioBudget->waiting() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // One waiter means that the second caller is held by the first one's unfinished result and not
    // by the budget.
    EXPECT_EQ(context.ioBudget->waiting(), 1u);
    tree.file("home/folder/e", 1);
    context.ioBudget->release();
    context.ioBudget->release();
    making.join();
    waiting.join();
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(first->size.fileCount, 4);
    EXPECT_EQ(second->size.fileCount, 4);
    EXPECT_EQ(context.ioBudget->available(), 2);
}

TEST_F(ScanContextFilesTest, ExistenceTestsDoNotFollowLinks) {
    tree.symlink("home/link", "folder");
    tree.symlink("home/dangling", "nowhere");
    EXPECT_TRUE(context.exists("~/folder"));
    // The link itself counts as existing although its target does not, while asking for the target
    // by name gives false.
    EXPECT_TRUE(context.exists("~/dangling"));
    EXPECT_FALSE(context.exists("~/nowhere"));
    EXPECT_TRUE(context.isDirectory("~/folder"));
    EXPECT_FALSE(context.isDirectory("~/link"));
    EXPECT_FALSE(context.isDirectory("~/folder/a"));
}

}  // namespace
}  // namespace qm
