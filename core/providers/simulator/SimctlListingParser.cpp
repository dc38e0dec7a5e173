/*
 * Lets the engine use SimctlParser through the SimctlParsing interface. Each listing is handed
 * over as bytes, and the result is either the failure's message or a list of the interface's own,
 * smaller records.
 */
#include "core/providers/simulator/SimctlListingParser.h"

#include <cstdint>
#include <span>
#include <vector>

#include "core/providers/simulator/SimctlParser.h"

namespace qm {
namespace {

// A view, not a copy: the text must outlive the span. The size is passed along, so no terminating
// null is needed.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

SimctlParsing::Devices SimctlListingParser::parseDevices(std::string_view output) const {
    auto parsed = SimctlParser::parseDevices(bytesOf(output));
    if (const auto* failure = std::get_if<SimctlParser::Failure>(&parsed)) return failure->message();
    std::vector<Device> devices;
    for (auto& device : std::get<std::vector<SimulatorDevice>>(parsed)) {
        // Filled by position, so the order must match Device. The parser's availabilityError is
        // not carried over.
        devices.push_back({std::move(device.udid), std::move(device.name), std::move(device.runtime),
                           std::move(device.state), device.isAvailable, std::move(device.dataPath)});
    }
    return devices;
}

SimctlParsing::Runtimes SimctlListingParser::parseRuntimes(std::string_view output) const {
    auto parsed = SimctlParser::parseRuntimes(bytesOf(output));
    if (const auto* failure = std::get_if<SimctlParser::Failure>(&parsed)) return failure->message();
    std::vector<Runtime> runtimes;
    for (auto& entry : std::get<std::vector<SimctlParser::RuntimeEntry>>(parsed)) {
        runtimes.push_back({std::move(entry.id), std::move(entry.runtimeIdentifier), std::move(entry.version),
                            std::move(entry.platform), std::move(entry.state)});
    }
    return runtimes;
}

bool SimctlListingParser::deviceUsesRuntime(const Device& device, const std::string& version,
                                            const std::string& platform) const {
    // Availability is set to true whatever the device says, so an unavailable device is still
    // matched against the runtime instead of being ruled out for that reason.
    const SimulatorDevice listed{device.udid, device.name, device.runtime, device.state, true, std::nullopt, device.dataPath};
    return SimctlParser::deviceUsesRuntime(listed, "", version, platform);
}

}  // namespace qm
