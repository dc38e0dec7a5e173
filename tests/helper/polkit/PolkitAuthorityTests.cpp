// Opt-in (ctest label "polkit", left out of CI): drives the real polkit daemon on the system bus.
// Needs the helper's action installed (cmake --install) and polkitd running; skips otherwise.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "core/privileged/HelperIdentity.h"
#include "helper/PolkitAuthority.h"
#include "helper/ProcessStartTime.h"
#include "support/ErrnoError.h"

namespace qm {
namespace {

using Outcome = Authorizing::Outcome;

// A process of a regular user (once the constructor returns) that waits until the test ends it.
class WaitingProcess {
public:
    explicit WaitingProcess(uid_t uid) {
        int ends[2];
        int ready[2];
        if (::pipe(ends) != 0 || ::pipe(ready) != 0) testing::throwErrno("making a pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ends[1]);
            ::close(ready[0]);
            if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(1);
            char byte = 0;
            if (::write(ready[1], &byte, 1) != 1 || ::read(ends[0], &byte, 1) < 0) ::_exit(1);
            ::_exit(0);
        }
        ::close(ends[0]);
        ::close(ready[1]);
        char byte = 0;
        const bool changed = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        release_ = ends[1];
        if (!changed) throw std::runtime_error("the waiting process did not become the user");
    }
    ~WaitingProcess() {
        ::close(release_);
        ::waitpid(pid_, nullptr, 0);
    }
    AuthorizationSubject subject(uid_t uid) const { return {pid_, processStartTime(pid_).value_or(0), uid}; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
};

class PolkitAuthorityTests : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/run/dbus/system_bus_socket")) GTEST_SKIP() << "no system bus";
        const auto action =
            "/usr/share/polkit-1/actions/" + std::string(HelperIdentity::authorizationRightName) + ".policy";
        if (!std::filesystem::exists(action)) GTEST_SKIP() << "the helper's polkit action is not installed";
    }
};

// Administrator authentication with no authentication agent to show a dialog: refused.
TEST_F(PolkitAuthorityTests, RegularUserWithoutAnAgentIsDenied) {
    const WaitingProcess user(1000);
    EXPECT_EQ(PolkitAuthority().check(user.subject(1000), "Tide Well wants to test polkit.", "qm-polkit-test"),
              (Outcome{Outcome::Kind::denied, 0}));
}

// A subject that is not a live process is an error of the authority, not a refusal.
TEST_F(PolkitAuthorityTests, VanishedSubjectFails) {
    const auto outcome = PolkitAuthority().check({0x3fffffff, 1, 1000}, "prompt", "qm-polkit-test-gone");
    EXPECT_EQ(outcome.kind, Outcome::Kind::failed);
    EXPECT_LT(outcome.status, 0);
}

}  // namespace
}  // namespace qm
