#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "core/fs/FileIdentityReading.h"
#include "core/scan/ScanContext.h"
#include "core/scan/SharedSubtrees.h"
#include "support/FixtureTree.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

const std::map<std::string, ContentRole, std::less<>> nodeModules{{"node_modules", ContentRole::dependencyTree}};

MeasureOptions keepingNames(const ScanContext& context) {
    MeasureOptions options = context.defaultMeasureOptions();
    options.keepRootNames = true;
    return options;
}

// The candidate's measurement of a node_modules folder, as the project source makes it.
std::optional<MeasurementResult> candidateMeasurement(const ScanContext& context, const std::string& path) {
    return context.measureFound(path, ContentRole::dependencyTree, {}, keepingNames(context), false, true);
}

// After a plain walk of the projects folder has measured node_modules on its way, the candidate
// takes that measurement while the folder is still the one listed (a change deep inside does not
// show: the measurement is the walk's), and walks it itself once the folder was replaced.
TEST(SharedSubtreesTest, ACandidateTakesTheWalksMeasurementOnlyOfTheFolderItListed) {
    const struct {
        const char* name;
        std::function<void(testing::FixtureTree&)> change;
        bool taken;
    } cases[] = {
        {"changed only deep inside",
         [](testing::FixtureTree& tree) {
             std::filesystem::resize_file(tree.path("home/Projects/app/node_modules/a/index.js"), 5000);
         },
         true},
        {"replaced by another folder",
         [](testing::FixtureTree& tree) {
             std::filesystem::rename(tree.path("home/Projects/app/node_modules"), tree.path("home/old_modules"));
             tree.file("home/Projects/app/node_modules/other/index.js", 999);
         },
         false},
    };
    for (const auto& row : cases) {
        testing::FixtureTree tree;
        tree.file("home/Projects/app/package.json", "{}");
        tree.file("home/Projects/app/node_modules/a/index.js", 100);
        tree.file("home/Projects/app/node_modules/b/lib/x.js", 200);
        ScanContext context = testing::makeContext(tree.path("home").string());
        context.sharedSubtrees = std::make_shared<SharedSubtrees>(nodeModules);
        const std::string folder = context.expand("~/Projects/app/node_modules");
        const auto before = candidateMeasurement(context, folder);  // its own walk: nothing kept yet
        context.sharedSubtrees = std::make_shared<SharedSubtrees>(nodeModules);
        ASSERT_TRUE(context.measure("~/Projects", ContentRole::generic, {}, std::nullopt, false, false)) << row.name;
        row.change(tree);

        ScanContext unshared = context;
        unshared.sharedSubtrees = nullptr;
        const auto taken = candidateMeasurement(context, folder);
        const auto own = candidateMeasurement(unshared, folder);
        ASSERT_TRUE(taken && own && before) << row.name;
        const MeasurementResult& expected = row.taken ? *before : *own;
        EXPECT_EQ(taken->size, expected.size) << row.name;
        EXPECT_EQ(taken->inspection.digest, expected.inspection.digest) << row.name;
        EXPECT_EQ(taken->rootNames, expected.rootNames) << row.name;
        EXPECT_EQ(taken->size == own->size, !row.taken) << row.name;
        // Taken once: the next measurement walks.
        EXPECT_EQ(candidateMeasurement(context, folder)->size, own->size) << row.name;
    }
}

// A measurement asked for below a walk under way waits for that walk to keep it or to end.
TEST(SharedSubtreesTest, ATakerWaitsForAWalkUnderWayAboveItsFolder) {
    const std::string path = "/r/app/node_modules";
    MeasurementResult kept;
    kept.size.fileCount = 7;
    const FileIdentity identity{.device = 1, .inode = 2, .fileType = FileType::directory};
    const auto take = [&](SharedSubtrees& shared, bool stop) {
        return shared.take(
            path, ContentRole::dependencyTree, {}, MeasureOptions::bounded(), [&] { return std::optional(identity); },
            [stop] { return stop; });
    };
    {
        SharedSubtrees shared(nodeModules);
        auto walking = std::make_unique<SharedSubtrees::Walking>(shared, "/r");
        auto taker = std::async(std::launch::async, [&] { return take(shared, false); });
        shared.keep(path, {identity, ContentRole::dependencyTree, MeasureOptions::bounded(), kept});
        const auto taken = taker.get();
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(taken->size.fileCount, 7);
    }
    {
        SharedSubtrees shared(nodeModules);
        auto walking = std::make_unique<SharedSubtrees::Walking>(shared, "/r");
        auto taker = std::async(std::launch::async, [&] { return take(shared, false); });
        walking.reset();
        EXPECT_FALSE(taker.get().has_value()) << "the walk ended without it";
    }
    {
        SharedSubtrees shared(nodeModules);
        const SharedSubtrees::Walking walking(shared, "/r");
        auto taker = std::async(std::launch::async, [&] { return take(shared, false); });
        shared.settle(path);
        EXPECT_FALSE(taker.get().has_value()) << "the walk went through it without a measurement";
    }
    {
        SharedSubtrees shared(nodeModules);
        const SharedSubtrees::Walking walking(shared, "/r");
        EXPECT_FALSE(take(shared, true).has_value()) << "told not to wait";
        EXPECT_TRUE(shared.isSettled(path)) << "its own walk measures it now";
    }
    SharedSubtrees shared(nodeModules);
    const SharedSubtrees::Walking elsewhere(shared, "/other");
    EXPECT_FALSE(take(shared, false).has_value()) << "no walk above it";
}

// Takers waiting below one walk for different folders each get their own folder's measurement
// once it is kept, whatever is kept for the others first.
TEST(SharedSubtreesTest, EachWaitingTakerGetsItsOwnFolder) {
    const FileIdentity identity{.device = 1, .inode = 2, .fileType = FileType::directory};
    const auto measured = [](std::int64_t files) {
        MeasurementResult result;
        result.size.fileCount = files;
        return result;
    };
    SharedSubtrees shared(nodeModules);
    const SharedSubtrees::Walking walking(shared, "/r");
    const auto takerOf = [&](const std::string& path) {
        return std::async(std::launch::async, [&shared, &identity, path] {
            return shared.take(
                path, ContentRole::dependencyTree, {}, MeasureOptions::bounded(),
                [&] { return std::optional(identity); }, [] { return false; });
        });
    };
    auto first = takerOf("/r/a/node_modules");
    auto second = takerOf("/r/b/node_modules");
    shared.keep("/r/b/node_modules", {identity, ContentRole::dependencyTree, MeasureOptions::bounded(), measured(2)});
    const auto secondTaken = second.get();
    ASSERT_TRUE(secondTaken.has_value());
    EXPECT_EQ(secondTaken->size.fileCount, 2);
    EXPECT_EQ(first.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "its folder is not kept yet";
    shared.keep("/r/a/node_modules", {identity, ContentRole::dependencyTree, MeasureOptions::bounded(), measured(1)});
    const auto firstTaken = first.get();
    ASSERT_TRUE(firstTaken.has_value());
    EXPECT_EQ(firstTaken->size.fileCount, 1);
}

// The store holds a bounded number of measurements: a home full of node_modules nobody asks for
// (caches a plain walk reads) keeps only the newest, and each is given to its first taker only,
// whatever that taker asked for.
TEST(SharedSubtreesTest, KeptMeasurementsAreFewAndGivenUpAtTheFirstAsking) {
    const FileIdentity identity{.device = 1, .inode = 2, .fileType = FileType::directory};
    const auto take = [&](SharedSubtrees& shared, const std::string& path, ContentRole role) {
        return shared.take(
            path, role, {}, MeasureOptions::bounded(), [&] { return std::optional(identity); }, [] { return true; });
    };
    const auto pathOf = [](std::size_t index) { return "/r/p" + std::to_string(index) + "/node_modules"; };
    SharedSubtrees shared(nodeModules);
    constexpr std::size_t kept = SharedSubtrees::maxKept + 1;
    for (std::size_t index = 0; index < kept; ++index) {
        shared.keep(pathOf(index), {identity, ContentRole::dependencyTree, MeasureOptions::bounded(), {}});
    }
    EXPECT_FALSE(take(shared, pathOf(0), ContentRole::dependencyTree)) << "the oldest was dropped";
    EXPECT_TRUE(take(shared, pathOf(1), ContentRole::dependencyTree)) << "the others are kept";
    EXPECT_TRUE(take(shared, pathOf(kept - 1), ContentRole::dependencyTree));
    EXPECT_FALSE(take(shared, pathOf(2), ContentRole::generic)) << "made for another role";
    EXPECT_FALSE(take(shared, pathOf(2), ContentRole::dependencyTree)) << "its first taker walked it itself";
}

}  // namespace
}  // namespace qm
