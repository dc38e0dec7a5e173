/*
 * Cuts a daemon object off from the system bus and checks how the failure surfaces at two levels.
 * The daemon's own calls must throw its Error type, while a client holding the same daemon must
 * turn that failure into a status reading "Unknown".
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "core/privileged/HelperClient.h"
#include "core/privileged/SystemdHelperDaemon.h"
#include "support/FixtureTree.h"

namespace qm {
namespace {

// Points the system bus at a socket path where nothing listens, for the test's duration.
class UnreachableSystemBus {
public:
    explicit UnreachableSystemBus(const std::string& path) {
        // Copied into a string because the setenv below may invalidate the pointer getenv
        // returned. An unset variable leaves saved_ empty, so the destructor unsets it again
        // instead of leaving it set to "".
        if (const char* old = std::getenv(kVariable)) saved_ = old;
        ::setenv(kVariable, ("unix:path=" + path).c_str(), 1);
    }
    UnreachableSystemBus(const UnreachableSystemBus&) = delete;
    UnreachableSystemBus& operator=(const UnreachableSystemBus&) = delete;
    ~UnreachableSystemBus() {
        if (saved_) {
            ::setenv(kVariable, saved_->c_str(), 1);
        } else {
            ::unsetenv(kVariable);
        }
    }

private:
    static constexpr const char* kVariable = "DBUS_SYSTEM_BUS_ADDRESS";
    std::optional<std::string> saved_;
};

TEST(SystemdHelperDaemonTests, UnreachableServiceManagerIsAnErrorAndTheStatusUnknown) {
    testing::FixtureTree tree;
    // Declared before the daemon and client, so it is destroyed after them and the override covers
    // their whole lifetime.
    const UnreachableSystemBus bus(tree.path("no-bus").string());
    auto daemon = std::make_shared<SystemdHelperDaemon>(tree.path("units").string());
    EXPECT_THROW(daemon->status(), SystemdHelperDaemon::Error);
    EXPECT_THROW(daemon->registerDaemon(), SystemdHelperDaemon::Error);
    EXPECT_THROW(daemon->unregisterDaemon(), SystemdHelperDaemon::Error);
    const HelperClient client(daemon, "dev.norvale.Quillmoor", tree.path("Quillmoor.app").string(), {});
    EXPECT_EQ(client.status().english, "Unknown");
}

}  // namespace
}  // namespace qm
