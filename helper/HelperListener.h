#pragma once
#include <functional>
#include <memory>
#include <optional>
#include "core/base/FileDescriptor.h"
#include "core/privileged/IdleMonitor.h"
#include "helper/ClientCheck.h"
#include "helper/ConnectionPool.h"
#include "helper/HelperLimits.h"
#include "helper/HelperService.h"

namespace qm {

// Takes the connections on the helper's listening socket to a pool of threads (ConnectionPool)
// that serves them, within the limits: the pool's free threads accept them themselves, and the
// listener accepts and hands them on only while none is free. A peer that is no regular user is
// closed at once. Every connection attempt touches the idle monitor. Returns when the monitor allows the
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
    // One connection from the listening socket whose peer is a regular user's, the idle monitor
    // touched: none when nothing came, the peer was closed at once, or descriptors or memory ran
    // short (after the pause). Throws std::system_error when the socket itself fails.
    static std::optional<ConnectionPool::Accepted> acceptOne(int listening, IdleMonitor& idle, const Pause& pause,
                                                             double pauseSeconds);
    // How the pool's threads take connections themselves; none when the listener must.
    ConnectionPool::Intake intake() const;

    FileDescriptor listening_;
    std::shared_ptr<const ClientCheck> check_;
    std::shared_ptr<const HelperService::Context> context_;
    std::shared_ptr<IdleMonitor> idle_;
    HelperLimits limits_;
    Pause pause_;
    // Readable when no thread of the pool takes connections any more.
    FileDescriptor wake_;
    bool takenByThreads_;
};

}  // namespace qm
