#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <future>
#include <string>
#include <utility>

#include "core/base/FileDescriptor.h"
#include "helper/ConnectionPool.h"
#include "support/ErrnoError.h"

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

}  // namespace
}  // namespace qm
