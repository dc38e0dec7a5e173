#pragma once
#include <cstddef>

namespace qm {

// What the helper's listener allows and how it decides to end. Any local user may run the app
// binary, so the places are shared out per user: one user's idle or slow clients keep at most
// `maxConnectionsPerUser` of them, and a client must start its request within
// `firstBytesSeconds` (a sound client sends it at once) and finish it within `receiveSeconds`,
// and must take its reply within `sendSeconds`, so that one that never reads keeps no thread.
// When every place is taken a connection waits up to `waitSeconds` in a line of `maxWaiting`
// rather than being closed. After a failed accept for want of descriptors or memory the listener
// pauses `acceptPauseSeconds` and goes on. Idle rule: exit after `idleLimit` seconds without work,
// looked at every `idlePoll` seconds.
struct HelperLimits {
    std::size_t maxConnections = 16;
    std::size_t maxConnectionsPerUser = 4;
    std::size_t maxWaiting = 16;
    double waitSeconds = 2;
    double firstBytesSeconds = 1;
    double receiveSeconds = 10;
    double sendSeconds = 10;
    std::size_t maxAuthorizationBytes = 1024;
    double acceptPauseSeconds = 0.1;
    double idleLimit = 30;
    double idlePoll = 5;
};

}  // namespace qm
