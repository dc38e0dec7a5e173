#pragma once

#include <optional>
#include <string>

#include "core/base/Hashing.h"

namespace qm {

// One simulator device as the simulator tool's device list gives it.
struct SimulatorDevice {
    std::string udid;     // never empty
    std::string name;     // as listed; "Unnamed device" when the list gives none
    std::string runtime;  // the runtime identifier the device was listed under
    std::string state;    // as listed ("Shutdown", "Booted"...); never empty
    bool isAvailable = false;
    std::optional<std::string> availabilityError;
    std::optional<std::string> dataPath;

    bool operator==(const SimulatorDevice&) const = default;
};

}  // namespace qm

template <>
struct std::hash<qm::SimulatorDevice> {
    std::size_t operator()(const qm::SimulatorDevice& device) const {
        return qm::hashValues(device.udid, device.name, device.runtime, device.state, device.isAvailable,
                              device.availabilityError, device.dataPath);
    }
};
