#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/model/ProcessOwner.h"
#include "core/scan/CandidateProvider.h"
#include "core/system/ToolPath.h"
#include "core/tooloutput/SimctlParser.h"
#include "core/tooloutput/SimulatorDevice.h"

namespace qm {

// The scan source "simulators": Xcode's simulator devices and runtimes as the simulator tool
// lists them, and Xcode's own build caches. Devices are measured in their data folder and can
// only be removed by the tool; runtimes carry the size the tool reports. Nothing here is ever
// recommended. It runs the tool one command after another and keeps nothing between scans.
class SimulatorProvider final : public CandidateProvider {
public:
    using Device = SimulatorDevice;

    // Where the scan looks for the tool and for Xcode; tests point both into a fixture.
    struct Locations {
        ToolPath simulatorTool = ToolPath::xcrun;
        std::string xcodeApp = "/Applications/Xcode.app";
    };

    SimulatorProvider() = default;
    explicit SimulatorProvider(Locations locations) : locations_(std::move(locations)) {}

    // The registry's entry for "simulators".
    ProviderDescriptor descriptor() const override;
    // Throws the tool runner's ToolError, CancellationError from the checkpoint, or what the
    // candidate factory throws; events emitted before stay emitted.
    void scan(const ScanContext& context, const Emit& emit) const override;

    // The device and runtime part of the scan, with the device owner records.
    void scanDevicesAndRuntimes(const ScanContext& context, const std::vector<ProcessOwner>& owners,
                                const Emit& emit) const;

    // "com.apple.CoreSimulator.SimRuntime.iOS-17-5" -> "iOS 17.5"; "...xrOS-1-2" -> "visionOS 1.2".
    static std::string runtimeDisplayName(std::string_view runtimeIdentifier);

private:
    // How long simctl may take to list the devices or the runtimes, in seconds.
    static constexpr double listTimeout = 60;

    // Lists the runtimes and emits one candidate each, counting the devices that depend on them.
    void scanRuntimes(const ScanContext& context, const std::vector<Device>& devices, const Emit& emit) const;
    // Offers Xcode's three cache folders that exist.
    void scanXcodeCaches(const ScanContext& context, const std::vector<ProcessOwner>& owners, const Emit& emit) const;

    Locations locations_;
};

}  // namespace qm
