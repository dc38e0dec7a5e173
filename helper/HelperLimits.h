#pragma once
#include <cstddef>

namespace qm {

// What the helper's listener allows and how it decides to end: connections served at once, the
// time a client has to send its request, the largest authorization frame read, and the idle rule
// (exit after `idleLimit` seconds without work, looked at every `idlePoll` seconds).
struct HelperLimits {
    std::size_t maxConnections = 16;
    double receiveSeconds = 10;
    std::size_t maxAuthorizationBytes = 1024;
    double idleLimit = 30;
    double idlePoll = 5;
};

}  // namespace qm
