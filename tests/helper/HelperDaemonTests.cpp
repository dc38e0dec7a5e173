#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/fs/FileIdentityReading.h"
#include "core/fs/StagingFolderName.h"
#include "core/privileged/HelperClient.h"
#include "core/privileged/HelperFixture.h"
#include "core/privileged/HelperFrame.h"
#include "core/privileged/HelperInspection.h"
#include "core/privileged/HelperMeasurement.h"
#include "core/privileged/PrivilegedCodec.h"
#include "core/privileged/PrivilegedResponse.h"
#include "core/removal/RemovalRecord.h"
#include "support/ErrnoError.h"
#include "support/FixtureTree.h"
#include "support/UnprivilegedChild.h"
#include "tests/helper/HeldConnections.h"
#include "tests/helper/HelperActivator.h"
#include "tests/helper/HelperExchange.h"

namespace qm {
namespace {

using testing::UnprivilegedChild;

constexpr uid_t kRegularUser = 1000;
constexpr uid_t kOtherUser = 1001;
const std::string kClosed = "<closed without a reply>";

// The real helper (its test variant) behind a socket in a fresh folder, with a fixture home for
// every user; calls come from a child process running as a regular user.
class HelperDaemonTests : public ::testing::Test {
protected:
    void SetUp() override {
        if (!UnprivilegedChild::dropsPrivileges()) GTEST_SKIP() << "the helper's peers need root to be played";
    }

    testing::HelperFixture fixture;
    testing::HelperActivator activator{fixture.tree.path("helper.sock").string()};

    void start(std::vector<std::string> options = {}) {
        options.insert(options.end(), {"--home", fixture.home});
        activator.start(options);
    }

    // The reply to the request from a process of `uid` running the test binary.
    std::string call(const std::string& request, const std::string& form, uid_t uid = kRegularUser) const {
        const auto outcome = UnprivilegedChild(uid, uid).run(
            [&] { return testing::exchange(activator.path(), request, form).value_or(kClosed); });
        EXPECT_TRUE(outcome.succeeded) << outcome.failure;
        return outcome.value;
    }

    // The reply to a ping sent by a process of `uid`, or what came instead, when it must come
    // within `seconds`.
    std::string pingWithin(double seconds, uid_t uid = kRegularUser) const {
        const auto outcome = UnprivilegedChild(uid, uid).run([&] {
            const auto connection = testing::connectTo(activator.path());
            HelperFrame::send(connection.get(), PrivilegedCodec::encode(PrivilegedRequest{PrivilegedRequest::Ping{}}));
            HelperFrame::send(connection.get(), testing::randomForm());
            const auto deadline = HelperFrame::Clock::now() + std::chrono::duration_cast<HelperFrame::Clock::duration>(
                                                                  std::chrono::duration<double>(seconds));
            const auto reply = HelperFrame::receive(connection.get(), 1024, deadline);
            if (reply.status == HelperFrame::Received::Status::timedOut) return std::string("<no reply in time>");
            return reply.status == HelperFrame::Received::Status::frame ? reply.payload : kClosed;
        });
        EXPECT_TRUE(outcome.succeeded) << outcome.failure;
        return outcome.value;
    }

    // The response through the app's client, running as a regular user.
    PrivilegedResponse answer(const PrivilegedRequest& request) const {
        const auto outcome = UnprivilegedChild(kRegularUser, kRegularUser).run([&] {
            HelperClient::Options options;
            options.socketPath = activator.path();
            HelperClient client(nullptr, std::nullopt, "", std::move(options));
            return PrivilegedCodec::encode(client.perform(request));
        });
        EXPECT_TRUE(outcome.succeeded) << outcome.failure;
        return PrivilegedCodec::decode<PrivilegedResponse>(outcome.value);
    }

    // A root-owned item in the home's caches and the request that removes it as reviewed.
    PrivilegedRequest removal(const std::string& path) const {
        const auto protection = fixture.validator.protection(kRegularUser, {});
        const auto measured = HelperMeasurement::measure(path, protection, false);
        return {PrivilegedRequest::RemovePath{
            path, lstatIdentity(path), ReviewedContent::fromInspection(measured.inspection), kRegularUser, {}}};
    }
};

const PrivilegedRequest kPing{PrivilegedRequest::Ping{}};

TEST_F(HelperDaemonTests, PingAnswersPongWithTheProtocolVersion) {
    start();
    EXPECT_EQ(answer(kPing), (PrivilegedResponse{PrivilegedResponse::Pong{"2"}}));
}

// The peer is checked once a connection, so a connection carries one call: a second one sent on
// it, by whatever process holds it by then, is never answered.
TEST_F(HelperDaemonTests, AConnectionCarriesOneCallOnly) {
    start();
    const auto outcome = UnprivilegedChild(kRegularUser, kRegularUser).run([&] {
        const auto connection = testing::connectTo(activator.path());
        const auto ping = PrivilegedCodec::encode(kPing);
        HelperFrame::sendBoth(connection.get(), ping, testing::randomForm());
        HelperFrame::sendBoth(connection.get(), ping, testing::randomForm());
        std::string replies;
        for (int call = 0; call < 2; ++call) {
            const auto reply = HelperFrame::receive(connection.get(), 1024, std::nullopt);
            replies += reply.status == HelperFrame::Received::Status::frame ? "reply " : "closed ";
        }
        return replies;
    });
    EXPECT_EQ(outcome.value, "reply closed ") << outcome.failure;
}

TEST_F(HelperDaemonTests, ARemovalAKilledHelperLeftIsFinishedAsItStarts) {
    // What a killed removal leaves: its record, noting the reviewed file it moved into its
    // staging folder, and the file there. The record's lock went with the process.
    const std::string records = fixture.tree.path("state/removal-records").string();
    const std::string staging = fixture.home + "/.quillmoor-removal-0123456789abcdef";
    const auto file = fixture.tree.file("home/item/a", 10);
    {
        RemovalRecord::useFolder(records);
        auto record = RemovalRecord::create({fixture.home, "/", "item", staging.substr(staging.rfind('/') + 1)});
        ASSERT_TRUE(record.has_value());
        ASSERT_EQ(::mkdir(staging.c_str(), 0700), 0);
        ASSERT_EQ(record->note({"0", "a", lstatIdentity(file)}), 0);
        std::filesystem::rename(file, staging + "/0");
        RemovalRecord::useFolder("");
    }
    start({"--removal-records", records});
    EXPECT_EQ(answer(kPing), (PrivilegedResponse{PrivilegedResponse::Pong{"2"}}));
    EXPECT_FALSE(std::filesystem::exists(staging));
    EXPECT_FALSE(std::filesystem::exists(file));
    for (const auto& left : std::filesystem::directory_iterator(records)) {
        EXPECT_FALSE(isStagingFolderName(left.path().filename().string())) << "no record is left";
    }
}

TEST_F(HelperDaemonTests, PeersOtherThanTheAppOfARegularUserAreClosedWithoutAReply) {
    start();
    const auto ping = PrivilegedCodec::encode(kPing);
    EXPECT_EQ(testing::exchange(activator.path(), ping, testing::randomForm()), std::nullopt) << "root";
    EXPECT_EQ(call(ping, testing::randomForm(), UnprivilegedChild::kNobody), kClosed) << "nobody";
    // Another program of a regular user: python3 sends the same frames. The helper may close the
    // connection before they are all sent; closed unanswered either way, it prints 0.
    const auto script =
        fixture.tree.file("client.py",
                          "import socket,struct,sys\n"
                          "s=socket.socket(socket.AF_UNIX)\n"
                          "s.connect(sys.argv[1])\n"
                          "p=b'{\"ping\":{}}'\n"
                          "try:\n"
                          "  s.sendall(struct.pack('>I',len(p))+p+struct.pack('>I',32)+bytes(range(1,33)))\n"
                          "  print(len(s.recv(16)))\n"
                          "except (BrokenPipeError, ConnectionResetError): print(0)\n");
    const auto other = UnprivilegedChild(kRegularUser, kRegularUser).run([&] {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(
            ::popen(("python3 " + script.string() + " " + activator.path()).c_str(), "r"), ::pclose);
        char line[32] = {};
        return std::string(pipe && std::fgets(line, sizeof line, pipe.get()) ? line : "no output");
    });
    EXPECT_EQ(other.value, "0\n") << other.failure;
}

TEST_F(HelperDaemonTests, MalformedAndOversizedRequests) {
    start();
    EXPECT_EQ(PrivilegedCodec::decode<PrivilegedResponse>(call("{\"ping\":[]}", "")),
              (PrivilegedResponse{PrivilegedResponse::Rejected{"Malformed request."}}));
    // A frame beyond the request cap is never read: the connection closes unanswered.
    EXPECT_EQ(call(std::string(PrivilegedCodec::maxRequestBytes + 1, ' '), ""), kClosed);
}

// The helper started on a socket of its own in `folder`, for development and tests; made once
// the socket is there. Ends the helper (SIGCONT, then SIGTERM to its pid) when destroyed.
class OwnSocketHelper {
public:
    OwnSocketHelper(const std::filesystem::path& folder, const std::string& home)
        : path_((folder / "helper.sock").string()) {
        const FileDescriptor watch(::inotify_init1(IN_CLOEXEC));
        if (::inotify_add_watch(watch.get(), folder.c_str(), IN_MOVED_TO) < 0) testing::throwErrno("watching");
        std::vector<std::string> arguments{QM_TEST_HELPER_VARIANT, "--home", home, "--listen", path_};
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (const int error = ::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ); error != 0) {
            errno = error;
            testing::throwErrno("starting the helper");
        }
        alignas(inotify_event) char events[4096];
        if (::read(watch.get(), events, sizeof events) <= 0) testing::throwErrno("waiting for the socket");
    }
    OwnSocketHelper(const OwnSocketHelper&) = delete;
    OwnSocketHelper& operator=(const OwnSocketHelper&) = delete;
    ~OwnSocketHelper() {
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }

    const std::string& path() const { return path_; }
    pid_t pid() const { return pid_; }

private:
    std::string path_;
    pid_t pid_ = -1;
};

// For development and tests the helper makes its own socket; it appears only once it listens.
TEST_F(HelperDaemonTests, ListensOnASocketOfItsOwn) {
    const OwnSocketHelper helper(fixture.tree.folder("own"), fixture.home);
    const auto outcome = UnprivilegedChild(kRegularUser, kRegularUser).run([&] {
        HelperClient::Options options;
        options.socketPath = helper.path();
        return PrivilegedCodec::encode(HelperClient(nullptr, std::nullopt, "", std::move(options)).perform(kPing));
    });
    EXPECT_EQ(outcome.value, PrivilegedCodec::encode(PrivilegedResponse{PrivilegedResponse::Pong{"2"}}))
        << outcome.failure;
    EXPECT_EQ(::access((helper.path() + ".new").c_str(), F_OK), -1);
}

// While the helper takes no connection (here: stopped), many more than a handful wait for it:
// a flood of connections from another program must not fill the queue.
TEST_F(HelperDaemonTests, ItsOwnSocketKeepsManyConnectionsWaiting) {
    constexpr int kWaiting = 64;
    const OwnSocketHelper helper(fixture.tree.folder("own"), fixture.home);
    ASSERT_EQ(::kill(helper.pid(), SIGSTOP), 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", helper.path().c_str());
    std::vector<FileDescriptor> waiting;
    int queueFull = 0;
    for (int index = 0; index < kWaiting; ++index) {
        // Not blocking: a full queue says so at once (EAGAIN) instead of waiting for room.
        waiting.emplace_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        ASSERT_TRUE(waiting.back().isOpen());
        if (::connect(waiting.back().get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ASSERT_EQ(errno, EAGAIN);
            ++queueFull;
        }
    }
    EXPECT_EQ(queueFull, 0);
}

TEST_F(HelperDaemonTests, ClientThatSendsNothingIsClosedWhenItsFirstBytesAreLate) {
    // The whole request may take long; its start may not.
    start({"--first-bytes-seconds", "0.1", "--receive-seconds", "1000"});
    const auto outcome = UnprivilegedChild(kRegularUser, kRegularUser).run([&] {
        const auto connection = testing::connectTo(activator.path());
        const auto deadline = HelperFrame::Clock::now() + std::chrono::seconds(30);
        return std::to_string(static_cast<int>(HelperFrame::receive(connection.get(), 16, deadline).status));
    });
    EXPECT_EQ(outcome.value, std::to_string(static_cast<int>(HelperFrame::Received::Status::closed)))
        << outcome.failure;
}

TEST_F(HelperDaemonTests, OneUsersSlowClientsLeaveRoomForOthers) {
    start();
    // Up and answering first, so that only the slow clients stand in the ping's way.
    ASSERT_EQ(answer(kPing), (PrivilegedResponse{PrivilegedResponse::Pong{"2"}}));
    const testing::HeldConnections slow(activator.path(), kRegularUser, 16);
    EXPECT_EQ(pingWithin(1, kOtherUser), PrivilegedCodec::encode(PrivilegedResponse{PrivilegedResponse::Pong{"2"}}));
}

// What a fresh Unix socket may hold unread: the helper's connections keep the system's default.
std::size_t defaultSendBuffer() {
    const FileDescriptor probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    int bytes = 0;
    socklen_t length = sizeof bytes;
    if (::getsockopt(probe.get(), SOL_SOCKET, SO_SNDBUF, &bytes, &length) != 0) testing::throwErrno("SO_SNDBUF");
    return static_cast<std::size_t>(bytes);
}

// A client that sends its call and never reads the reply, one larger than the socket holds, keeps
// the helper's only thread no longer than the time a reply may take: another user's call is
// answered after it.
TEST_F(HelperDaemonTests, AClientThatNeverReadsItsReplyKeepsNoThread) {
    start({"--max-connections", "1", "--wait-seconds", "1000", "--send-seconds", "0.2"});
    // An inspection whose protected examples are long paths deep inside the item.
    std::string deep = "home/Library/Caches/deep";
    while (fixture.tree.path(deep).string().size() < 3900) deep += "/a";
    const FileDescriptor folder(::open(fixture.tree.folder(deep).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int index = 0; index < 60; ++index) {
        const auto name = ".env." + std::to_string(index);
        ASSERT_TRUE(
            FileDescriptor(::openat(folder.get(), name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600)).isOpen());
    }
    const std::string item = fixture.home + "/Library/Caches/deep";
    const PrivilegedRequest inspection{PrivilegedRequest::InspectPath{item}};
    const auto reply = HelperInspection::perform(item, fixture.validator.protection(kRegularUser, {}));
    ASSERT_GT(PrivilegedCodec::encode(reply).size(), defaultSendBuffer());
    const testing::HeldConnections neverReading(
        activator.path(), kRegularUser, 1,
        testing::HeldConnections::Call{PrivilegedCodec::encode(inspection), testing::randomForm()});
    EXPECT_EQ(pingWithin(60, kOtherUser), PrivilegedCodec::encode(PrivilegedResponse{PrivilegedResponse::Pong{"2"}}));
}

// Calls that overlap within a user's share are all answered, however soon each client calls
// again once it has its reply.
TEST_F(HelperDaemonTests, OverlappingCallsWithinTheUsersShareAreNeverRefused) {
    constexpr int kClients = 4;
    constexpr int kCallsEach = 100;
    start({"--max-connections-per-user", std::to_string(kClients)});
    const auto outcome = UnprivilegedChild(kRegularUser, kRegularUser).run([&] {
        const auto ping = PrivilegedCodec::encode(kPing);
        std::atomic<int> refused = 0;
        {
            std::vector<std::jthread> clients;
            for (int client = 0; client < kClients; ++client) {
                clients.emplace_back([&] {
                    for (int call = 0; call < kCallsEach; ++call) {
                        if (!testing::exchange(activator.path(), ping, testing::randomForm())) ++refused;
                    }
                });
            }
        }
        return std::to_string(refused.load()) + " refused";
    });
    EXPECT_EQ(outcome.value, "0 refused") << outcome.failure;
}

// With one place, a client that keeps it (it may take its time) makes the next one wait: it is
// served once the place is free, or closed unanswered when its waiting time is up first. The
// first client keeps its place until then when `closedFirst`; the second's reply, or kClosed.
enum class Second { waits, closedFirst };

std::string secondClientsReply(const testing::HelperActivator& activator, Second second) {
    const auto outcome = UnprivilegedChild(kRegularUser, kRegularUser).run([&] {
        const auto ping = PrivilegedCodec::encode(PrivilegedRequest{PrivilegedRequest::Ping{}});
        const auto first = testing::connectTo(activator.path());
        const auto waiting = testing::connectTo(activator.path());
        if (second == Second::closedFirst) {
            // Closed unread once its waiting time is up; it sends nothing, since on a slow machine
            // the close may come before its request could.
            const auto waited = HelperFrame::receive(waiting.get(), 1024, std::nullopt);
            if (waited.status != HelperFrame::Received::Status::closed) return std::string("second not closed");
        } else {
            HelperFrame::send(waiting.get(), ping);
            HelperFrame::send(waiting.get(), testing::randomForm());
        }
        HelperFrame::send(first.get(), ping);
        HelperFrame::send(first.get(), testing::randomForm());
        const auto served = HelperFrame::receive(first.get(), 1024, std::nullopt);
        if (served.status != HelperFrame::Received::Status::frame) return std::string("first not served");
        const auto waited = HelperFrame::receive(waiting.get(), 1024, std::nullopt);
        return waited.status == HelperFrame::Received::Status::frame ? waited.payload : kClosed;
    });
    EXPECT_TRUE(outcome.succeeded) << outcome.failure;
    return outcome.value;
}

TEST_F(HelperDaemonTests, ConnectionBeyondTheCapWaitsForAPlace) {
    start({"--max-connections", "1", "--first-bytes-seconds", "1000", "--receive-seconds", "1000", "--wait-seconds",
           "1000"});
    EXPECT_EQ(secondClientsReply(activator, Second::waits),
              PrivilegedCodec::encode(PrivilegedResponse{PrivilegedResponse::Pong{"2"}}));
}

TEST_F(HelperDaemonTests, ConnectionThatFindsNoPlaceInTimeIsClosed) {
    start({"--max-connections", "1", "--first-bytes-seconds", "1000", "--receive-seconds", "1000", "--wait-seconds",
           "0.1"});
    EXPECT_EQ(secondClientsReply(activator, Second::closedFirst), kClosed);
}

TEST_F(HelperDaemonTests, RootOwnedItemIsRemovedEndToEnd) {
    start();
    const std::string path = fixture.cache("root-owned");
    fixture.tree.file("home/Library/Caches/root-owned/sub/more", 4096);
    const auto response = answer(removal(path));
    const auto* removed = std::get_if<PrivilegedResponse::Removed>(&response.value);
    ASSERT_NE(removed, nullptr) << PrivilegedCodec::encode(response);
    EXPECT_EQ(removed->filesRemoved, 2);
    EXPECT_EQ(removed->directoriesRemoved, 2);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// An authorization answer other than granted, and the reason the helper gives for it. Each runs
// a helper of its own, so each is a test of its own.
struct RefusedAuthorization {
    std::string option;
    std::string reason;
};

void PrintTo(const RefusedAuthorization& refused, std::ostream* out) { *out << refused.option; }

class HelperDaemonRefusals : public HelperDaemonTests, public ::testing::WithParamInterface<RefusedAuthorization> {};

TEST_P(HelperDaemonRefusals, AuthorizationNotGrantedRemovesNothing) {
    const std::string path = fixture.cache("kept");
    start({"--authorization", GetParam().option});
    EXPECT_EQ(answer(removal(path)), (PrivilegedResponse{PrivilegedResponse::Rejected{GetParam().reason}}));
    EXPECT_TRUE(std::filesystem::exists(path + "/file"));
}

INSTANTIATE_TEST_SUITE_P(Answers, HelperDaemonRefusals,
                         ::testing::Values(RefusedAuthorization{"cancelled", "Authorization cancelled."},
                                           RefusedAuthorization{"denied", "Authorization denied."},
                                           RefusedAuthorization{"failed:-110", "Authorization failed (-110)."}),
                         [](const ::testing::TestParamInfo<RefusedAuthorization>& answer) {
                             std::string name = answer.param.option;
                             const auto unfit = [](unsigned char c) { return !std::isalnum(c); };
                             std::replace_if(name.begin(), name.end(), unfit, '_');
                             return name;
                         });

TEST_F(HelperDaemonTests, RemovalPromptNamesTheItemWithControlCharactersReplaced) {
    const auto log = fixture.tree.path("prompts").string();
    start({"--prompt-log", log});
    const std::string path = fixture.cache("two\nlines");
    answer(removal(path));
    std::ifstream file(log);
    std::string prompt;
    std::getline(file, prompt);
    EXPECT_TRUE(prompt.starts_with("Tide Well wants to permanently delete “two\uFFFDlines” (2 items, reviewed "))
        << prompt;
    EXPECT_TRUE(prompt.ends_with(") at " + fixture.home + "/Library/Caches/two\uFFFDlines.")) << prompt;
}

TEST_F(HelperDaemonTests, ShortAuthorizationFormIsMissingAuthorization) {
    start();
    const std::string path = fixture.cache("short-form");
    const auto reply = call(PrivilegedCodec::encode(removal(path)), std::string(31, 'x'));
    EXPECT_EQ(PrivilegedCodec::decode<PrivilegedResponse>(reply),
              (PrivilegedResponse{PrivilegedResponse::Rejected{"Missing authorization."}}));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(HelperDaemonTests, ExitsWhenIdleAndStartsAgainOnTheNextConnection) {
    const std::vector<std::string> quick{"--idle-limit", "0.2", "--idle-poll", "0.05"};
    start(quick);
    const int status = activator.waitForExit();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // A connection now waits in the socket's queue until the activator starts the helper again;
    // the helper then refuses this one (root) and answers the app's next call.
    // The restarted helper keeps its usual idle limit: a short one could end it before the
    // app's call, which forks a child first, arrives.
    const auto waiting = testing::connectTo(activator.path());
    activator.waitForConnection();
    start();
    EXPECT_EQ(HelperFrame::receive(waiting.get(), 1024, std::nullopt).status, HelperFrame::Received::Status::closed);
    EXPECT_EQ(answer(kPing), (PrivilegedResponse{PrivilegedResponse::Pong{"2"}}));
    activator.stop();
}

}  // namespace
}  // namespace qm
