/*
 * Pins down what SessionBus::addressToSet answers for a current address paired with a runtime
 * folder. The test puts a bound socket, a plain file, a link and an empty folder in a fixture
 * tree, then runs a table of cases over them. The expected answer is nothing, the folder's own
 * bus, or an address at /dev/null.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "app/ui/shell/SessionBus.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

// A listening Unix socket at `path`, closed with the test.
struct ListeningSocket {
    explicit ListeningSocket(const std::string& path) : descriptor(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and the copy stops one byte short of the array, so the path
        // stays terminated. If socket fails, the descriptor is -1, bind fails as well and bound
        // ends up false.
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        bound = ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~ListeningSocket() { ::close(descriptor); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    int descriptor;
    bool bound = false;
};

TEST(SessionBusTest, TheUsersBusOrAnAddressThatStartsNothing) {
    testing::FixtureTree tree;
    const std::string withBus = tree.folder("with-bus").string();
    ListeningSocket bus(withBus + "/bus");
    ASSERT_TRUE(bus.bound);
    tree.file("plain-file/bus", "not a socket");
    tree.symlink("linked/bus", withBus + "/bus");
    tree.folder("empty");
    const std::string unreachable = "unix:path=/dev/null";

    struct Case {
        const char* current;
        std::string runtimeFolder;
        std::optional<std::string> expected;
    };
    // Null and empty current addresses both count as unset. The first case expects nullopt
    // although its folder holds a socket: an address already present wins.
    for (const Case& test : std::vector<Case>{
             {"unix:path=/run/user/1000/bus", withBus, std::nullopt},
             {"", withBus, "unix:path=" + withBus + "/bus"},
             {nullptr, withBus, "unix:path=" + withBus + "/bus"},
             {nullptr, tree.path("plain-file").string(), unreachable},
             // A link in place of the socket is never followed.
             {nullptr, tree.path("linked").string(), unreachable},
             {nullptr, tree.path("empty").string(), unreachable},
             {nullptr, "relative/folder", unreachable},
         }) {
        EXPECT_EQ(SessionBus::addressToSet(test.current, test.runtimeFolder.c_str()), test.expected)
            << (test.current ? test.current : "(unset)") << " " << test.runtimeFolder;
    }
    EXPECT_EQ(SessionBus::addressToSet(nullptr, nullptr), unreachable);
}

}  // namespace
}  // namespace qm
