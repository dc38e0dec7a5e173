#pragma once
#include <stdexcept>
#include <string>
#include "core/privileged/HelperDaemonManaging.h"

namespace qm {

// The helper's registration with systemd, over the system bus: its socket and service units are
// linked from the app bundle and the socket enabled and started; removal stops and disables both.
// A new bus connection per call.
class SystemdHelperDaemon final : public HelperDaemonManaging {
public:
    // What systemd or the bus answered when a call failed.
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // `unitsFolder`: where the bundle keeps the two unit files.
    explicit SystemdHelperDaemon(std::string unitsFolder);

    // enabled when the socket unit is enabled; notRegistered when systemd knows it otherwise
    // linked or disabled; notFound when it knows no such unit. Throws Error.
    Status status() override;
    void registerDaemon() override;
    void unregisterDaemon() override;

private:
    std::string unitsFolder_;
};

}  // namespace qm
