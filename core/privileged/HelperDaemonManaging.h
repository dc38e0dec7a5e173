#pragma once

namespace qm {

// The helper daemon's registration with the system's service manager (systemd over D-Bus here;
// a stand-in in tests). Every call asks the manager afresh.
class HelperDaemonManaging {
public:
    enum class Status { enabled, requiresApproval, notRegistered, notFound, unknown };

    virtual ~HelperDaemonManaging() = default;
    // Throws the manager's error when it cannot be asked.
    virtual Status status() = 0;
    // Installs the daemon's units from the app bundle, enables and starts them. Throws the
    // manager's error.
    virtual void registerDaemon() = 0;
    // Stops and disables the daemon. Throws the manager's error.
    virtual void unregisterDaemon() = 0;
};

}  // namespace qm
