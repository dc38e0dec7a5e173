#pragma once

#include <optional>
#include <string>

namespace qm {

// Without a session bus address, libdbus starts a bus of its own (dbus-launch --autolaunch) that
// outlives the app and leaves ~/.dbus in the home being scanned. The app uses the user's bus
// where there is one and otherwise does without D-Bus.
struct SessionBus {
    // The address to put in DBUS_SESSION_BUS_ADDRESS, given its current value (null when unset)
    // and the user's runtime folder (null when unset): the runtime folder's "bus" socket when it
    // has one, else an address that cannot be reached; none when an address is set already.
    static std::optional<std::string> addressToSet(const char* current, const char* runtimeFolder);

    // Sets the address as above; call before anything connects to the bus.
    static void neverAutolaunch();
};

}  // namespace qm
