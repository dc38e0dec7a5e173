#pragma once

#include "core/catalog/LocalizedMessage.h"
#include "core/privileged/PrivilegedExecuting.h"

namespace qm {

// The helper daemon as the model reaches it: requests, and its registration with the service
// manager. Every call may block on the helper or the manager, so the model makes them on workers.
class HelperConnecting : public PrivilegedExecuting {
public:
    // True when the daemon still waits for the user's approval. Throws the client's errors.
    virtual bool registerDaemon() = 0;
    virtual void unregisterDaemon() = 0;
    // The daemon's state in words; never fails.
    virtual LocalizedMessage status() = 0;
    // Whether the service manager runs the daemon, so requests may be sent; never fails.
    virtual bool isEnabled() = 0;
    // True for the helper of a run that never contacts one (a validation run): nothing can be
    // asked of it, and screens say so instead of offering it. Answered at once.
    virtual bool isDetached() const { return false; }
};

}  // namespace qm
