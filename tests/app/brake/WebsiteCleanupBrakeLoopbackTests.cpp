/*
 * Runs the cleanup brake store against an HTTP server on the loopback interface, with the system
 * clock and a real timer, so that fetching, decoding, saving and the deadline are tried together.
 * Each test scripts the server first, then makes a store and refreshes it. The server and the
 * folder belong to the fixture, so two stores made in one test share the saved file and the list
 * of connections.
 */
#include <gtest/gtest.h>

#include "app/brake/BoottimeTimer.h"
#include "app/brake/WebsiteCleanupBrakeStore.h"
#include "support/FileContents.h"
#include "support/FixtureTree.h"
#include "support/ProcessorWait.h"
#include "tests/app/brake/BrakeDocuments.h"
#include "tests/app/brake/BrakeTestServer.h"

namespace qm {
namespace {

namespace docs = brakedocs;
using Server = testing::LoopbackHttpServer;

// The store as the app makes it, but fed by the loopback server.
class WebsiteCleanupBrakeLoopbackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { braketls::clearProxies(); }

    std::unique_ptr<WebsiteCleanupBrakeStore> makeStore() {
        auto http = std::make_shared<const CleanupBrakeHTTP>(server.url("/cleanupStatus"));
        WebsiteCleanupBrakeStore::Setup setup;
        setup.version = "2.4";
        setup.build = 7;
        setup.dataFolder = tree.path().string();
        // The lambda holds its own reference to the fetcher, which therefore lives as long as the
        // store can call it.
        setup.fetch = [http](std::stop_token stop) { return http->fetch(std::move(stop)); };
        setup.http = http;
        setup.now = [] { return std::chrono::system_clock::now(); };
        setup.timer = std::make_unique<BoottimeTimer>();
        return std::make_unique<WebsiteCleanupBrakeStore>(std::move(setup));
    }
    std::string savedFile() const { return testing::contentsOf(tree.path("cleanup-brake.json")); }

    testing::FixtureTree tree;
    Server server;
};

TEST_F(WebsiteCleanupBrakeLoopbackTest, AValidAnswerIsAppliedSavedAndReadBack) {
    // The simulator rule reaches builds up to 6 and the store runs build 7, so it drops out and
    // docker and trash remain as the two sources.
    const auto body =
        docs::document({docs::sourceRule({"docker", "trash"}), docs::sourceRule({"simulator"}, docs::upToBuild(6))})
            .dump();
    server.script({Server::response(200, body)});
    const auto store = makeStore();
    store->refreshIfStale();
    ASSERT_TRUE(store->brake());
    EXPECT_EQ(store->brake()->sources.size(), 2u);
    EXPECT_FALSE(store->brake()->reason("simulator"));
    EXPECT_NE(savedFile().find("\"body\""), std::string::npos);

    // Read back at the next start, and fresh: no request goes out.
    const auto next = makeStore();
    EXPECT_EQ(next->brake(), store->brake());
    next->refreshIfStale();
    EXPECT_EQ(server.connections().size(), 1u);
}

TEST_F(WebsiteCleanupBrakeLoopbackTest, AnInvalidAnswerIsOneFailureAndLeavesTheFile) {
    tree.file("cleanup-brake.json", "kept as it is");
    // The status is 200, so it is the body that gets refused, not the transfer.
    server.script({Server::response(200, R"({"schemaVersion":1,"rules":[],"extra":true})")});
    const auto store = makeStore();
    store->refreshIfStale();
    EXPECT_EQ(store->failures(), 1);
    EXPECT_FALSE(store->brake());
    EXPECT_EQ(savedFile(), "kept as it is");
}

TEST_F(WebsiteCleanupBrakeLoopbackTest, AStalledServerHoldsARunNoLongerThanTheDeadline) {
    // An empty response on a connection kept open gives nothing to decode, so only the deadline
    // can end this attempt.
    server.script({.response = "", .holdOpen = true});
    const auto store = makeStore();
    // The deadline's timer thread and this one both have to run: the load on either is left out.
    const testing::LoadFreeStopwatch refreshing(true);
    store->refreshIfStale();
    // The deadline is 3000 ms; the other 300 ms are slack for starting and ending the attempt.
    EXPECT_LE(refreshing.elapsed(), std::chrono::milliseconds(3300));
    EXPECT_EQ(store->failures(), 1);
    EXPECT_TRUE(server.waitForPeerClose(0, std::chrono::seconds(30)));
}

}  // namespace
}  // namespace qm
