#pragma once
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include "core/base/FileDescriptor.h"

namespace qm::testing {

// A stand-in for the helper on a socket in a test's folder: it closes the first `turnedAway`
// connections at once, unread (as a helper with no place for them does), then serves the given
// replies in order, one connection each (none closes the connection without a reply, once it has
// read the request), and records the request frame of every connection it read. Runs on its own
// thread until every reply is served.
class FakeHelperServer {
public:
    FakeHelperServer(std::string path, std::vector<std::optional<std::string>> replies, std::size_t turnedAway = 0);
    FakeHelperServer(const FakeHelperServer&) = delete;
    FakeHelperServer& operator=(const FakeHelperServer&) = delete;
    ~FakeHelperServer();

    // Waits until every reply was served; the request of each connection with its form's length.
    struct Received {
        std::string request;
        std::size_t formBytes = 0;
    };
    std::vector<Received> served();

    // Whether a connection waits that no reply was left for.
    bool connectionWaiting() const;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    FileDescriptor listening_;
    std::vector<Received> received_;
    std::jthread thread_;
};

}  // namespace qm::testing
