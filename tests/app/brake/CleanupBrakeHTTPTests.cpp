/*
 * Runs the brake's fetcher against a scripted loopback server and checks both sides: what the
 * fetcher returns or throws, and what the server saw of the request and the connection. Each test
 * scripts its answers before it fetches, and the server hands them out in that order. The endpoint
 * rules are tested apart, as they need no server. Time limits are checked with bounds, and the
 * waits of 30 seconds only keep a broken run from hanging.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "app/brake/CleanupBrakeFetchError.h"
#include "app/brake/CleanupBrakeHTTP.h"
#include "support/ProcessorWait.h"
#include "tests/app/brake/BrakeTestServer.h"

namespace qm {
namespace {

using Server = testing::LoopbackHttpServer;
using Kind = CleanupBrakeFetchError::Kind;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using testing::LoadFreeStopwatch;

// Gives each test a fresh server and a fetcher aimed at it over plain HTTP; the TLS test sets up
// its own server instead.
class CleanupBrakeHTTPTest : public ::testing::Test {
protected:
    // A proxy taken from the environment would stand between fetcher and server and change the
    // requests the tests compare, so this runs before the first fetch of the suite.
    static void SetUpTestSuite() { braketls::clearProxies(); }

    // The kind of the fetch's failure; none when it returned a body.
    static std::optional<Kind> failure(const CleanupBrakeHTTP& fetcher, std::string* body = nullptr) {
        // Only the fetcher's own error type becomes a kind; another exception escapes and fails
        // the test. `body` is written on success alone.
        try {
            const auto bytes = fetcher.fetch();
            if (body != nullptr) *body = bytes;
            return std::nullopt;
        } catch (const CleanupBrakeFetchError& error) {
            return error.kind();
        }
    }

    // Has to stay above `fetcher`, whose initialiser asks the running server for its URL.
    Server server;
    CleanupBrakeHTTP fetcher{server.url("/status/cleanupStatus")};
};

// Covers two gates: `makeEndpoint` judges the app's settings and answers with no value, while the
// constructor judges only the URL it is given and throws.
TEST(CleanupBrakeEndpointTest, OnlyAWebsiteProductionOrStagingHttpsURLIsAccepted) {
    const std::string good = "https://europe-west1-tidewell.cloudfunctions.net/api/v1/cleanupStatus";
    // An empty environment or channel leaves the key out altogether, which is how the cases for a
    // missing key are made.
    const auto info = [&](std::string url, std::string environment = "production", std::string channel = "website") {
        CleanupBrakeHTTP::Info values{{"TideWellCleanupStatusURL", std::move(url)}};
        if (!environment.empty()) values["TideWellServiceEnvironment"] = std::move(environment);
        if (!channel.empty()) values["QuillmoorDistributionChannel"] = std::move(channel);
        return values;
    };
    EXPECT_EQ(CleanupBrakeHTTP::makeEndpoint(info(good)), good);
    EXPECT_EQ(CleanupBrakeHTTP::makeEndpoint(info(good, "staging")), good);
    EXPECT_EQ(CleanupBrakeHTTP::makeEndpoint(info("https://a.cloudfunctions.net/cleanupStatus")),
              "https://a.cloudfunctions.net/cleanupStatus");

    // Each entry departs from an accepted set of values in one respect, so an entry that gets
    // through names the rule that was lost.
    const std::vector<std::pair<const char*, CleanupBrakeHTTP::Info>> refused{
        {"channel in other case", info(good, "production", "Website")},
        {"no channel", info(good, "production", "")},
        {"no environment", info(good, "")},
        {"emulator", info(good, "emulator")},
        {"explicit port 443", info("https://a.cloudfunctions.net:443/cleanupStatus")},
        {"http", info("http://a.cloudfunctions.net/cleanupStatus")},
        {"user name", info("https://user@a.cloudfunctions.net/cleanupStatus")},
        {"user and password", info("https://user:pw@a.cloudfunctions.net/cleanupStatus")},
        {"query", info("https://a.cloudfunctions.net/cleanupStatus?x=1")},
        {"empty query", info("https://a.cloudfunctions.net/cleanupStatus?")},
        {"fragment", info("https://a.cloudfunctions.net/cleanupStatus#top")},
        {"last component in other case", info("https://a.cloudfunctions.net/cleanupstatus")},
        {"last component longer", info("https://a.cloudfunctions.net/cleanupStatusX")},
        {"other host", info("https://a.cloudfunctions.net.example.com/cleanupStatus")},
        {"host is the bare domain", info("https://cloudfunctions.net/cleanupStatus")},
        {"not a URL", info("cleanupStatus")},
    };
    for (const auto& [name, values] : refused) EXPECT_FALSE(CleanupBrakeHTTP::makeEndpoint(values)) << name;

    // The constructor is looser than `makeEndpoint`, since the fixture hands it a plain http
    // address, but it still refuses user names and other schemes.
    EXPECT_THROW(CleanupBrakeHTTP("https://user@127.0.0.1/cleanupStatus"), std::invalid_argument);
    EXPECT_THROW(CleanupBrakeHTTP("ftp://127.0.0.1/cleanupStatus"), std::invalid_argument);
}

TEST_F(CleanupBrakeHTTPTest, SendsOneBareGetAndReturnsTheBodyByteForByte) {
    // A body of exactly the limit has to pass. Multiplying by 7, which is odd, runs through all
    // 256 byte values before repeating, null included: index 37 gives 259, stored as 3. Text
    // handling that stops at a null or alters line ends would show.
    std::string bytes(CleanupBrakeHTTP::maxBodyBytes, '\0');
    for (std::size_t index = 0; index < bytes.size(); ++index) bytes[index] = static_cast<char>(index * 7);
    server.script({Server::response(200, bytes, "Set-Cookie: session=1; Path=/\r\n")});
    server.script({Server::response(200, bytes, {}, false)});
    for (int round = 0; round < 2; ++round) {
        std::string body;
        EXPECT_EQ(failure(fetcher, &body), std::nullopt) << round;
        EXPECT_TRUE(body == bytes) << round;
    }
    const auto connections = server.connections();
    // Two fetches make two connections, so none is reused. The assertion stops the test before the
    // indexing below could go out of range.
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0].request, "GET /status/cleanupStatus HTTP/1.1\r\nHost: " + server.url("").substr(7) +
                                          "\r\nUser-Agent: TideWell\r\n\r\n");
    // The cookie of the first answer never goes back.
    EXPECT_EQ(connections[1].request, connections[0].request);
}

TEST_F(CleanupBrakeHTTPTest, RefusesEveryStatusButOkAndBodiesOverTheLimit) {
    const std::string over(CleanupBrakeHTTP::maxBodyBytes + 1, 'x');
    // Only 200 passes: 204 is refused although it is a success status. The oversized bodies are
    // one byte over the limit, the closest length that must fail.
    const std::vector<std::pair<std::string, Kind>> cases{
        {Server::response(301, "moved", "Location: http://127.0.0.1:1/cleanupStatus\r\n"), Kind::badServerResponse},
        {Server::response(304, ""), Kind::badServerResponse},
        {Server::response(204, "body"), Kind::badServerResponse},
        {Server::response(401, "no", "WWW-Authenticate: Basic realm=\"status\"\r\n"), Kind::badServerResponse},
        {Server::response(200, over), Kind::dataLengthExceedsMaximum},
        {Server::response(200, over, {}, false), Kind::dataLengthExceedsMaximum},
    };
    // Scripting one answer per fetch keeps the index, the answer and the expected kind in step.
    for (std::size_t index = 0; index < cases.size(); ++index) {
        server.script({cases[index].first});
        EXPECT_EQ(failure(fetcher), cases[index].second) << index;
    }
    // One request each: no redirect followed, no credentials offered after the challenge.
    const auto connections = server.connections();
    // An extra request to this server, such as a retry after the 401, would make the count differ.
    ASSERT_EQ(connections.size(), cases.size());
    for (const auto& connection : connections) EXPECT_EQ(connection.request.find("Authorization"), std::string::npos);
}

TEST_F(CleanupBrakeHTTPTest, AnAnnouncedLengthOverTheLimitFailsAtTheHead) {
    // 131073 is 128 KiB plus one byte. No body follows and the server keeps the connection open,
    // so the announced length alone can cause this error.
    server.script({.response = "HTTP/1.1 200 OK\r\nContent-Length: 131073\r\n\r\n", .holdOpen = true});
    const LoadFreeStopwatch fetching;
    EXPECT_EQ(failure(fetcher), Kind::dataLengthExceedsMaximum);
    // Half of the three-second limit, so a fetch that merely ran into its timeout cannot pass. The
    // fetcher must also close the connection, which the server would otherwise hold.
    EXPECT_LT(fetching.elapsed(), milliseconds(1500));
    EXPECT_TRUE(server.waitForPeerClose(0, milliseconds(30'000)));
}

TEST_F(CleanupBrakeHTTPTest, AStalledOrTricklingServerIsCutOffAtThreeSeconds) {
    // The first answer sends nothing. The second keeps sending with pauses of 200 ms, so a limit
    // on silence alone would not end it; the limit has to cover the whole transfer.
    server.script({.response = "", .holdOpen = true});
    server.script({.response = Server::response(200, std::string(4000, 'x')), .pace = milliseconds(200)});
    for (std::size_t index = 0; index < 2; ++index) {
        const auto began = steady_clock::now();
        const LoadFreeStopwatch fetching;
        EXPECT_EQ(failure(fetcher), Kind::transfer) << index;
        // At least 2900 ms on the steady clock and less than 4000 ms on the stopwatch: together
        // the bounds tell the three-second cut-off from an early failure and from a hang.
        EXPECT_GE(steady_clock::now() - began, milliseconds(2900)) << index;
        EXPECT_LT(fetching.elapsed(), milliseconds(4000)) << index;
        EXPECT_TRUE(server.waitForPeerClose(index, milliseconds(30'000))) << index;
    }
}

TEST_F(CleanupBrakeHTTPTest, AStopRequestEndsTheTransferAtOnce) {
    server.script({.response = "", .holdOpen = true});
    std::stop_source stop;
    std::optional<Kind> kind;
    // Made before the stop and read by the fetching thread once it sees the stop, which orders the
    // two.
    std::optional<LoadFreeStopwatch> sinceStop;
    std::optional<std::chrono::nanoseconds> tookAfterStop;
    // The lambda uses the token of `stop`, not the thread's own, so the test decides when the stop
    // comes. Its results are plain variables, which is sound because they are read only after the
    // join.
    std::jthread fetching([&] {
        try {
            fetcher.fetch(stop.get_token());
        } catch (const CleanupBrakeFetchError& error) {
            kind = error.kind();
        }
        // Without a stop request the fetch ended early and `sinceStop` may still be empty, so it
        // must not be read.
        if (stop.stop_requested()) tookAfterStop = sinceStop->elapsed();
    });
    // Stopped while the answer is awaited, not before the request went out.
    EXPECT_TRUE(server.waitForRequest(0, milliseconds(30'000)));
    // Must come before the stop request: the other thread reads the stopwatch as soon as it sees
    // the stop.
    sinceStop.emplace(true);
    stop.request_stop();
    fetching.join();
    EXPECT_EQ(kind, Kind::cancelled);
    ASSERT_TRUE(tookAfterStop);
    // Well below three seconds, so the stop ended the transfer and not the timeout.
    EXPECT_LT(*tookAfterStop, milliseconds(1500));
}

// The same server is asked twice, first with the test authority as trust anchor and then without
// it. Only the first fetch may succeed; the second has to fail as a transfer error.
TEST(CleanupBrakeHTTPSTest, TrustsTheTestAnchorAndNothingUnknown) {
    // This test does not use the fixture, so it clears the proxies itself.
    braketls::clearProxies();
    Server server(braketls::serverFiles());
    server.script({Server::response(200, "{}")});
    server.script({Server::response(200, "{}")});
    const auto url = server.url("/cleanupStatus");
    EXPECT_EQ(CleanupBrakeHTTP(url, CleanupBrakeHTTP::TestTrustAnchor{braketls::authorityPem()}).fetch(), "{}");
    try {
        CleanupBrakeHTTP(url).fetch();
        ADD_FAILURE() << "an unknown authority was trusted";
    } catch (const CleanupBrakeFetchError& error) {
        EXPECT_EQ(error.kind(), Kind::transfer) << error.what();
    }
    // The client gives up on the handshake before the server's thread may have noted the
    // connection: wait for it rather than count too early.
    EXPECT_TRUE(server.waitForPeerClose(1, std::chrono::seconds(30)));
    // The second connection counts although its handshake failed, which shows that the fetcher did
    // reach the server and turned it down.
    EXPECT_EQ(server.connections().size(), 2u);
}

}  // namespace
}  // namespace qm
