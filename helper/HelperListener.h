#pragma once
#include <memory>
#include "core/base/FileDescriptor.h"
#include "core/privileged/IdleMonitor.h"
#include "helper/ClientCheck.h"
#include "helper/HelperLimits.h"
#include "helper/HelperService.h"

namespace qm {

// Accepts connections on the helper's listening socket and serves each on its own thread, up to
// the cap (a connection beyond it is closed at once). Every connection attempt touches the idle
// monitor. Returns when the monitor allows the exit and no connection is open.
class HelperListener {
public:
    HelperListener(FileDescriptor listening, ClientCheck check, std::shared_ptr<const HelperService::Context> context,
                   std::shared_ptr<IdleMonitor> idle, HelperLimits limits);

    // Throws std::system_error when waiting on or accepting from the socket fails.
    void run();

private:
    FileDescriptor listening_;
    std::shared_ptr<const ClientCheck> check_;
    std::shared_ptr<const HelperService::Context> context_;
    std::shared_ptr<IdleMonitor> idle_;
    HelperLimits limits_;
};

}  // namespace qm
