#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace qm::testing {

// Runs a piece of a test in a forked child process that has given up root, so that denied
// access can be tested on a machine where tests run as root and chmod alone denies nothing.
//
// As root, the child drops to `uid`/`gid` (by default 65534, "nobody") with no supplementary
// groups, and checks that it cannot get root back before the body runs. Otherwise the child
// runs the body as the current user. Either way the body runs in its own process: whatever it
// needs to reach (fixture trees and the folders above them) must be searchable by that uid, e.g.
// folders 0755 or 0711; FixtureTree roots are 0755. Fork from a test without other threads.
//
// The body's result travels back as a string; make assertions in the parent on what it
// returns, since a failed EXPECT inside the child is lost with the child.
class UnprivilegedChild {
public:
    struct Outcome {
        bool succeeded = false;  // the body returned and the child exited with status 0
        std::string value;       // what the body returned
        std::string failure;     // when not succeeded: the body's exception, a signal, an exit status
        int waitStatus = 0;      // the child's status as waitpid reported it (WIFEXITED, WTERMSIG, ...)
    };

    static constexpr uid_t kNobody = 65534;

    explicit UnprivilegedChild(uid_t uid = kNobody, gid_t gid = kNobody) : uid_(uid), gid_(gid) {}

    // Whether the child changes identity, i.e. whether this process runs as root.
    static bool dropsPrivileges();

    // Forks, runs `body` in the child and waits for it. Throws std::system_error only when the
    // child cannot be started; everything that goes wrong in the child is in the outcome.
    Outcome run(const std::function<std::string()>& body) const;

private:
    uid_t uid_;
    gid_t gid_;
};

}  // namespace qm::testing
