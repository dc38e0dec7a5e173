#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// The readers of the simulator tool's JSON listings, as the removal of simulator devices and
// runtimes needs them. The simulator source, which owns the parsers, fills it. Implementations
// keep no state and may be called from any thread.
class SimctlParsing {
public:
    struct Device {
        std::string udid;
        std::string name;
        std::string runtime;  // the runtime identifier the device belongs to
        std::string state;    // "Shutdown", "Booted"...
        bool isAvailable = true;
        std::optional<std::string> dataPath;
        bool operator==(const Device&) const = default;
    };
    struct Runtime {
        std::string id;
        std::optional<std::string> runtimeIdentifier;
        std::string version;
        std::string platform;
        std::string state;  // "Ready"...
        bool operator==(const Runtime&) const = default;
    };
    // What was read, or why the output could not be read.
    using Devices = std::variant<std::vector<Device>, LocalizedMessage>;
    using Runtimes = std::variant<std::vector<Runtime>, LocalizedMessage>;

    virtual ~SimctlParsing() = default;
    // The output of "simctl list devices -j".
    virtual Devices parseDevices(std::string_view output) const = 0;
    // The output of "simctl runtime list -j".
    virtual Runtimes parseRuntimes(std::string_view output) const = 0;
    // Whether the device belongs to the runtime of that version and platform.
    virtual bool deviceUsesRuntime(const Device& device, const std::string& version, const std::string& platform) const = 0;
};

}  // namespace qm
