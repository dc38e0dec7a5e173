#pragma once
#include <functional>
#include <memory>
#include "core/base/FileDescriptor.h"
#include "core/privileged/IdleMonitor.h"
#include "helper/ClientCheck.h"
#include "helper/HelperLimits.h"
#include "helper/HelperService.h"

namespace qm {

// Accepts connections on the helper's listening socket and hands each to a pool of threads
// (ConnectionPool) that serves it, within the limits; a peer that is no regular user is closed at
// once. Every connection attempt touches the idle monitor. Returns when the monitor allows the
// exit and no connection is served or waiting.
class HelperListener {
public:
    // Blocks the listener for the seconds given; injected so that tests see the pause after a
    // failed accept and may change the world during it.
    using Pause = std::function<void(double seconds)>;

    HelperListener(FileDescriptor listening, ClientCheck check, std::shared_ptr<const HelperService::Context> context,
                   std::shared_ptr<IdleMonitor> idle, HelperLimits limits, Pause pause = sleeping);

    // Throws std::system_error when the listening socket itself fails (an error that no wait
    // mends); a lack of descriptors or memory only pauses it.
    void run();

    static void sleeping(double seconds);

private:
    FileDescriptor listening_;
    std::shared_ptr<const ClientCheck> check_;
    std::shared_ptr<const HelperService::Context> context_;
    std::shared_ptr<IdleMonitor> idle_;
    HelperLimits limits_;
    Pause pause_;
};

}  // namespace qm
