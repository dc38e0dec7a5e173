/*
 * Drives HelperClient from the two sides it depends on: a FakeHelperServer on a socket in the
 * test's folder, and a FakeDaemon in place of the service manager. A test scripts one of them
 * first, then calls through the fixture's client(), which builds a new client around the current
 * daemon and socket path. What was sent is read back from served(), which joins the server's
 * thread, and what was asked of the service manager from the daemon's counters. Deadlines are
 * tested without waiting, through a waiter that reports them as passed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/model/JsonError.h"
#include "core/privileged/HelperClient.h"
#include "core/privileged/HelperClientError.h"
#include "core/privileged/HelperIdentity.h"
#include "core/privileged/PrivilegedCodec.h"
#include "support/FixtureTree.h"
#include "support/Thrown.h"
#include "tests/core/privileged/FakeHelperServer.h"

namespace qm {
namespace {

using Status = HelperDaemonManaging::Status;

// The service manager as a script: the statuses it reports in turn, and whether registering fails.
class FakeDaemon final : public HelperDaemonManaging {
public:
    std::vector<Status> statuses;
    bool registrationFails = false;
    int registrations = 0;
    int unregistrations = 0;
    int statusReads = 0;

    // Read n gets entry n, and the last entry repeats: {notRegistered, enabled} gives
    // notRegistered, enabled, enabled. With no statuses, size() - 1 wraps round to the largest
    // value and at(0) throws std::out_of_range.
    Status status() override {
        const auto index = static_cast<std::size_t>(statusReads++);
        return statuses.at(std::min(index, statuses.size() - 1));
    }
    void registerDaemon() override {
        // Counted before it throws, so a refused registration still shows as one.
        ++registrations;
        if (registrationFails) throw std::runtime_error("refused by the service manager");
    }
    void unregisterDaemon() override { ++unregistrations; }
};

const PrivilegedRequest kPing{PrivilegedRequest::Ping{}};
const PrivilegedRequest kRemoval{PrivilegedRequest::RemovePath{"/Library/Caches/x", {}, {}, 1000, {}}};
const PrivilegedRequest kInspection{PrivilegedRequest::InspectPath{"/Library/Caches/x"}};
const std::string kPong = PrivilegedCodec::encode(PrivilegedResponse{PrivilegedResponse::Pong{"2"}});

class HelperClientTests : public ::testing::Test {
protected:
    testing::FixtureTree tree;
    // Built from the tree, so it has to be declared after it.
    std::string socket = tree.path("helper.sock").string();
    std::shared_ptr<FakeDaemon> daemon = std::make_shared<FakeDaemon>();
    std::vector<HelperFrame::Deadline> deadlines;

    // The fake server runs in the test's own process, so the effective uid of the test is the one
    // a client must expect by default.
    HelperClient client(HelperFrame::Waiter wait = HelperFrame::pollReadable, std::uint32_t serverUID = ::geteuid(),
                        std::optional<std::string> bundleID = std::string(HelperIdentity::appBundleID)) {
        return HelperClient(daemon, std::move(bundleID), tree.path("Quillmoor.app").string(),
                            {socket, std::move(wait), serverUID});
    }
    // A waiter that finds every deadline passed at once; waits without a deadline as poll() does.
    HelperFrame::Waiter deadlinePassed() {
        return [this](int fd, HelperFrame::Deadline deadline) {
            deadlines.push_back(deadline);
            return deadline ? false : HelperFrame::pollReadable(fd, deadline);
        };
    }
};

// A refusal is an answer too: the ping gets Rejected here, and perform still goes on to the
// removal on a connection of its own.
TEST_F(HelperClientTests, RemovalIsSentOnlyAfterThePingIsAnsweredWithAnything) {
    const auto rejected =
        PrivilegedCodec::encode(PrivilegedResponse{PrivilegedResponse::Rejected{"Malformed request."}});
    const PrivilegedResponse removed{PrivilegedResponse::Removed{1, 1, 10, 0}};
    testing::FakeHelperServer server(socket, {rejected, PrivilegedCodec::encode(removed)});
    EXPECT_EQ(client().perform(kRemoval), removed);
    const auto served = server.served();
    ASSERT_EQ(served.size(), 2u);
    EXPECT_EQ(PrivilegedCodec::decode<PrivilegedRequest>(served[0].request), kPing);
    EXPECT_EQ(PrivilegedCodec::decode<PrivilegedRequest>(served[1].request), kRemoval);
    EXPECT_EQ(served[1].formBytes, 32u);
}

TEST_F(HelperClientTests, UnansweredPingStopsTheRemovalWithNoAnswerIn15Seconds) {
    testing::FakeHelperServer server(socket, {std::nullopt});
    const auto error = testing::thrown<HelperClientError>([&] { client(deadlinePassed()).perform(kRemoval); });
    EXPECT_EQ(error.value(), HelperClientError::Case{HelperClientError::NoAnswer{15}});
    EXPECT_EQ(std::string(error.what()),
              "The helper did not answer within 15 seconds. macOS may be unable to start it; Uninstall Helper, then "
              "Install Helper again repairs that.");
    // Once served() returns, the thread accepts nothing more, but the socket still listens: a
    // removal sent after the ping would be left waiting and be seen below.
    ASSERT_EQ(server.served().size(), 1u);
    EXPECT_FALSE(server.connectionWaiting()) << "the removal went out";
}

TEST_F(HelperClientTests, DeadlinesFollowTheRequest) {
    testing::FakeHelperServer server(socket, {std::nullopt, std::nullopt});
    // Taken before the call, so the deadline lies at least 120 seconds after it; the 121 leaves a
    // second for the call itself.
    const auto before = HelperFrame::Clock::now();
    const auto error = testing::thrown<HelperClientError>([&] { client(deadlinePassed()).send(kInspection); });
    EXPECT_EQ(error.value(), HelperClientError::Case{HelperClientError::NoAnswer{120}});
    ASSERT_EQ(deadlines.size(), 1u);
    ASSERT_TRUE(deadlines[0]);
    EXPECT_GE(*deadlines[0] - before, std::chrono::seconds(120));
    EXPECT_LT(*deadlines[0] - before, std::chrono::seconds(121));
    // A removal's own call has no deadline.
    EXPECT_THROW(client(deadlinePassed()).send(kRemoval), std::system_error);
    // The waiter polls as usual without a deadline, so the call ended because the server closed
    // the connection.
    EXPECT_EQ(deadlines.back(), std::nullopt);
}

TEST_F(HelperClientTests, ReplyBeforeTheDeadlineIsReturned) {
    testing::FakeHelperServer server(socket, {kPong});
    EXPECT_EQ(client().send(kPing), (PrivilegedResponse{PrivilegedResponse::Pong{"2"}}));
}

// An empty string is a reply, a frame with no payload, where std::nullopt would close the
// connection with none.
TEST_F(HelperClientTests, EmptyReplyFailsWithTheDecodersError) {
    testing::FakeHelperServer server(socket, {std::string()});
    EXPECT_THROW(client().send(kPing), json::DecodingError);
}

// The server runs as the test's user, not as uid 4242, so the client refuses it although a good
// reply is ready.
TEST_F(HelperClientTests, ServerNotRunningAsTheHelpersUserIsRefusedBeforeSending) {
    testing::FakeHelperServer server(socket, {kPong});
    const auto error = testing::thrown<HelperClientError>([&] { client(HelperFrame::pollReadable, 4242).send(kPing); });
    EXPECT_EQ(error.value(), HelperClientError::Case{HelperClientError::ProxyUnavailable{}});
}

// A connection the helper turned away unread is made again, a few times; one it closed after
// reading the request (it may have acted on it) is not.
TEST_F(HelperClientTests, OnlyACallTheHelperTurnedAwayUnreadIsMadeAgain) {
    const auto attempts = static_cast<std::size_t>(HelperClient::connectionAttempts);
    // `read` counts the connections the server goes on to read; the calls it turns away are not
    // recorded.
    const struct {
        const char* name;
        std::size_t turnedAway;
        std::optional<std::string> reply;
        bool answered;
        std::size_t read;
    } cases[] = {
        {"turned away once", 1, kPong, true, 1},
        {"turned away on all but the last attempt", attempts - 1, kPong, true, 1},
        {"turned away on every attempt", attempts, kPong, false, 0},
        {"closed after reading", 0, std::nullopt, false, 1},
    };
    for (const auto& row : cases) {
        std::vector<std::optional<std::string>> replies;
        // With no connection to come, a reply left in the list would keep the server in accept4
        // and served() would never return.
        if (row.read > 0) replies.push_back(row.reply);
        testing::FakeHelperServer server(socket, replies, row.turnedAway);
        if (row.answered) {
            EXPECT_EQ(client().send(kPing), (PrivilegedResponse{PrivilegedResponse::Pong{"2"}})) << row.name;
        } else {
            EXPECT_THROW(client().send(kPing), std::system_error) << row.name;
        }
        EXPECT_EQ(server.served().size(), row.read) << row.name;
        EXPECT_FALSE(server.connectionWaiting()) << row.name << ": made again";
        // Closing a socket leaves its file behind, and the next row listens at the same path.
        std::filesystem::remove(socket);
    }
}

TEST_F(HelperClientTests, RegistrationFollowsTheStatusBeforeAndAfter) {
    // The status is read before registering and again after, and the second reading decides: a
    // registration that threw still counts as done when the status is then enabled, and one that
    // returned is incomplete when it is still notRegistered.
    const struct {
        std::vector<Status> statuses;
        bool registrationFails;
        int registrations;
        std::optional<bool> needsApproval;  // none: throws
    } cases[] = {
        {{Status::enabled}, false, 0, false},
        {{Status::requiresApproval}, false, 0, true},
        {{Status::notRegistered, Status::enabled}, false, 1, false},
        {{Status::notFound, Status::requiresApproval}, false, 1, true},
        {{Status::notRegistered, Status::notRegistered}, false, 1, std::nullopt},
        {{Status::notRegistered, Status::enabled}, true, 1, false},
        {{Status::notRegistered, Status::notRegistered}, true, 1, std::nullopt},
    };
    for (const auto& registration : cases) {
        // A new daemon starts its counters and its place in the script at zero.
        daemon = std::make_shared<FakeDaemon>();
        daemon->statuses = registration.statuses;
        daemon->registrationFails = registration.registrationFails;
        // Asked first, because the row with a failing registration and an enabled status returns
        // instead of throwing.
        if (registration.needsApproval) {
            EXPECT_EQ(client().registerDaemon(), *registration.needsApproval);
        } else if (registration.registrationFails) {
            EXPECT_THROW(client().registerDaemon(), std::runtime_error);
        } else {
            const auto error = testing::thrown<HelperClientError>([&] { client().registerDaemon(); });
            EXPECT_EQ(error.value(), HelperClientError::Case{HelperClientError::RegistrationIncomplete{}});
        }
        EXPECT_EQ(daemon->registrations, registration.registrations);
    }
}

TEST_F(HelperClientTests, OnlyTheReleaseBuildRegistersOrRemovesButAnyBuildReadsTheStatus) {
    daemon->statuses = {Status::enabled};
    for (const auto& bundleID :
         {std::optional<std::string>(), std::optional<std::string>("dev.norvale.Quillmoor.dev")}) {
        const auto other = client(HelperFrame::pollReadable, 0, bundleID);
        EXPECT_EQ(testing::thrown<HelperClientError>([&] { other.registerDaemon(); }).value(),
                  HelperClientError::Case{HelperClientError::NotReleaseBuild{}});
        EXPECT_THROW(other.unregisterDaemon(), HelperClientError);
        EXPECT_EQ(other.status().english, "Installed and approved");
    }
    // One read for each build, made by status(): the refused calls did not even ask.
    EXPECT_EQ(daemon->statusReads, 2);
    EXPECT_EQ(daemon->registrations + daemon->unregistrations, 0);
    client().unregisterDaemon();
    EXPECT_EQ(daemon->unregistrations, 1);
}

TEST_F(HelperClientTests, StatusTexts) {
    const struct {
        Status status;
        bool bundled;
        std::string text;
    } cases[] = {
        {Status::enabled, false, "Installed and approved"},
        {Status::requiresApproval, false, "Waiting for approval in System Settings > Login Items & Extensions"},
        {Status::notFound, false, "Helper missing from the app bundle"},
        {Status::notFound, true, "Not installed"},
        {Status::notRegistered, false, "Not installed"},
        {Status::unknown, false, "Unknown"},
    };
    for (const auto& row : cases) {
        // The file stays in the tree for the rows after it, so the notFound row that expects it
        // missing has to come first.
        if (row.bundled)
            tree.file("Quillmoor.app/Contents/Library/LaunchDaemons/dev.norvale.Quillmoor.Helper.socket", "");
        daemon->statuses = {row.status};
        daemon->statusReads = 0;
        EXPECT_EQ(client().status().english, row.text);
    }
}

}  // namespace
}  // namespace qm
