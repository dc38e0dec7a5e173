#pragma once
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

#include "core/base/FileDescriptor.h"

namespace qm::testing {

// A process of another user that holds connections to the helper open, each with the first byte
// of a request and nothing more (a slow client), or with a whole call whose reply it never reads,
// while the test goes on; made as the tests' own child, so the helper admits it as the app. Ends
// when destroyed.
class HeldConnections {
public:
    // The request and authorization frames of a call.
    struct Call {
        std::string request;
        std::string authorization;
    };

    // Returns once the `count` connections are made and each has sent the first byte, or `call`.
    HeldConnections(const std::string& socketPath, uid_t uid, std::size_t count,
                    const std::optional<Call>& call = std::nullopt);
    HeldConnections(const HeldConnections&) = delete;
    HeldConnections& operator=(const HeldConnections&) = delete;
    // Lets the connections go and waits for the process.
    ~HeldConnections();

private:
    pid_t holder_ = -1;
    FileDescriptor release_;
};

}  // namespace qm::testing
