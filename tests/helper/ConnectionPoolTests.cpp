#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <utility>

#include "core/base/FileDescriptor.h"
#include "core/privileged/UnixSocket.h"
#include "helper/ConnectionPool.h"
#include "support/ErrnoError.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

constexpr uid_t kUser = 1000;

// A connection as the pool gets it, and the client's end of it.
struct Connection {
    FileDescriptor client;
    FileDescriptor server;
};

Connection connectionTagged(char tag) {
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) testing::throwErrno("socketpair");
    Connection connection{FileDescriptor(ends[0]), FileDescriptor(ends[1])};
    if (::write(connection.client.get(), &tag, 1) != 1) testing::throwErrno("tagging a connection");
    return connection;
}

// What the client reads until the pool closes its connection: "s" when it was served.
std::string readToEnd(int fd) {
    std::string text;
    char byte = 0;
    while (::read(fd, &byte, 1) == 1) text += byte;
    return text;
}

// With one place per user, the user's first call stays in its serve (its reply going out) while
// the same user's next call comes: it is let in once the first has freed its place, and closed
// unanswered while the first still holds it.
TEST(ConnectionPoolTests, TheNextCallOfAUserFindsThePlaceTheLastOneFreed) {
    const struct {
        const char* name;
        bool firstFreesItsPlace;
        std::string second;
    } cases[] = {
        {"place freed", true, "s"},
        {"place held", false, ""},
    };
    for (const auto& row : cases) {
        std::promise<void> firstInServe;
        std::promise<void> firstMayEnd;
        auto mayEnd = firstMayEnd.get_future().share();
        ConnectionPool pool(HelperLimits{.maxConnections = 2, .maxConnectionsPerUser = 1, .waitSeconds = 1000},
                            [&](FileDescriptor connection, const ConnectionPool::FreePlace& freePlace) {
                                char tag = 0;
                                if (::read(connection.get(), &tag, 1) != 1) return;
                                if (tag == 'a') {
                                    if (row.firstFreesItsPlace) freePlace();
                                    firstInServe.set_value();
                                    mayEnd.wait();
                                }
                                [[maybe_unused]] const auto written = ::write(connection.get(), "s", 1);
                            });
        auto first = connectionTagged('a');
        pool.offer(std::move(first.server), kUser);
        firstInServe.get_future().wait();
        auto second = connectionTagged('b');
        pool.offer(std::move(second.server), kUser);
        firstMayEnd.set_value();
        EXPECT_EQ(readToEnd(second.client.get()), row.second) << row.name;
        EXPECT_EQ(readToEnd(first.client.get()), "s") << row.name;
    }
}

// A listening socket as the helper's, not blocking, and clients that connect to it with a tag.
class ListeningSocket {
public:
    ListeningSocket() : path_((tree_.path() / "helper.sock").string()), fd_(UnixSocket::listen(path_, 0600, 16)) {
        if (::fcntl(fd_.get(), F_SETFL, ::fcntl(fd_.get(), F_GETFL) | O_NONBLOCK) != 0) {
            testing::throwErrno("not blocking");
        }
    }
    int fd() const { return fd_.get(); }
    FileDescriptor connectTagged(char tag) const {
        auto client = UnixSocket::connect(path_);
        // A connection the pool closes at once may be gone before its tag: what it reads tells.
        [[maybe_unused]] const auto sent = ::send(client.get(), &tag, 1, MSG_NOSIGNAL);
        return client;
    }

private:
    testing::FixtureTree tree_;
    std::string path_;
    FileDescriptor fd_;
};

// The intake of a pool: every connection accepted as the user's.
ConnectionPool::Intake intakeOf(const ListeningSocket& socket, std::function<void()> tellListener) {
    return {socket.fd(),
            [](int listening) -> std::optional<ConnectionPool::Accepted> {
                FileDescriptor connection(::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC));
                if (!connection.isOpen()) return std::nullopt;
                return ConnectionPool::Accepted{std::move(connection), kUser};
            },
            std::move(tellListener)};
}

// Until the connection is closed or a long while passed; what `readToEnd` would read, or
// "<open>" when it stayed open.
std::string readUntilClosed(int fd) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 60'000) != 1) return "<open>";
    return readToEnd(fd);
}

// The threads take the connections from the socket themselves, and keep the user's share as the
// listener does: with one place, a second connection while the first is served is closed at
// once, and a third once the first has ended is served.
TEST(ConnectionPoolTests, ThreadsTakeConnectionsWithinTheUsersShare) {
    const ListeningSocket socket;
    std::promise<void> firstInServe;
    std::promise<void> firstMayEnd;
    auto mayEnd = firstMayEnd.get_future().share();
    std::promise<void> firstEnded;
    ConnectionPool pool(
        HelperLimits{.maxConnections = 2, .maxConnectionsPerUser = 1},
        [&](FileDescriptor connection, const ConnectionPool::FreePlace& freePlace) {
            char tag = 0;
            if (::read(connection.get(), &tag, 1) != 1) return;
            if (tag == 'a') {
                firstInServe.set_value();
                mayEnd.wait();
            }
            [[maybe_unused]] const auto written = ::write(connection.get(), "s", 1);
            connection = {};
            freePlace();
            if (tag == 'a') firstEnded.set_value();
        },
        intakeOf(socket, {}));
    const auto first = socket.connectTagged('a');
    firstInServe.get_future().wait();
    const auto second = socket.connectTagged('b');
    EXPECT_EQ(readUntilClosed(second.get()), "");
    firstMayEnd.set_value();
    EXPECT_EQ(readToEnd(first.get()), "s");
    firstEnded.get_future().wait();
    const auto third = socket.connectTagged('c');
    EXPECT_EQ(readUntilClosed(third.get()), "s");
}

// Counts how often the pool told the listener to look again, and waits for a count.
class Told {
public:
    std::function<void()> callback() {
        return [this] {
            const std::lock_guard guard(lock_);
            ++count_;
            changed_.notify_all();
        };
    }
    // Whether the count was reached (within a long while, so a fault fails instead of hanging).
    bool reached(int count) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::minutes(1), [&] { return count_ >= count; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int count_ = 0;
};

// When every thread serves and no more may start, the listener is told to take the connections,
// and one it offers waits in the line until a thread is free; once a thread is free, the listener
// is told again and hands the connections back to it.
TEST(ConnectionPoolTests, WithEveryThreadServingTheListenerTakesOverAndHandsBack) {
    const ListeningSocket socket;
    Told told;
    std::promise<void> firstMayEnd;
    auto mayEnd = firstMayEnd.get_future().share();
    ConnectionPool pool(
        HelperLimits{.maxConnections = 1, .waitSeconds = 1000},
        [&](FileDescriptor connection, const ConnectionPool::FreePlace&) {
            char tag = 0;
            if (::read(connection.get(), &tag, 1) != 1) return;
            if (tag == 'a') mayEnd.wait();
            [[maybe_unused]] const auto written = ::send(connection.get(), "s", 1, MSG_NOSIGNAL);
        },
        intakeOf(socket, told.callback()));
    EXPECT_FALSE(pool.listenerAccepts());
    const auto first = socket.connectTagged('a');
    ASSERT_TRUE(told.reached(1));
    EXPECT_TRUE(pool.listenerAccepts());
    auto second = connectionTagged('b');
    EXPECT_TRUE(pool.offer(std::move(second.server), kUser));
    firstMayEnd.set_value();
    EXPECT_EQ(readToEnd(first.get()), "s");
    EXPECT_EQ(readToEnd(second.client.get()), "s");
    ASSERT_TRUE(told.reached(2));
    EXPECT_FALSE(pool.listenerAccepts());
    const auto third = socket.connectTagged('c');
    EXPECT_EQ(readUntilClosed(third.get()), "s");
}

// Threads that cannot watch the socket (here: a file, which epoll refuses) leave the connections
// to the listener at once, and serve what it offers.
TEST(ConnectionPoolTests, ThreadsThatCannotWatchTheSocketLeaveItToTheListener) {
    testing::FixtureTree tree;
    const FileDescriptor file(::open(tree.file("not-a-socket", "").c_str(), O_RDONLY | O_CLOEXEC));
    Told told;
    ConnectionPool pool(HelperLimits{.maxConnections = 1},
                        [&](FileDescriptor connection, const ConnectionPool::FreePlace&) {
                            [[maybe_unused]] const auto written = ::write(connection.get(), "s", 1);
                        },
                        {file.get(), [](int) { return std::optional<ConnectionPool::Accepted>(); }, told.callback()});
    ASSERT_TRUE(told.reached(1));
    EXPECT_TRUE(pool.listenerAccepts());
    auto offered = connectionTagged('a');
    EXPECT_TRUE(pool.offer(std::move(offered.server), kUser));
    EXPECT_EQ(readToEnd(offered.client.get()), "s");
}

}  // namespace
}  // namespace qm
