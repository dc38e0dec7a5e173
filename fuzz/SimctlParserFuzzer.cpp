// Feeds arbitrary bytes to both simulator list parsers and checks what they promise: every
// device has an identifier and a state, every runtime a version and a state, runtimes come
// sorted, and a refusal always carries a reason. The runtime check of each device runs too.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "core/tooloutput/SimctlParser.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    namespace parser = qm::SimctlParser;

    const parser::Devices devices = parser::parseDevices(bytes);
    if (const auto* failure = std::get_if<parser::Failure>(&devices)) {
        require(!failure->message().english.empty() && !failure->message().key.empty());
    }
    const parser::Runtimes runtimes = parser::parseRuntimes(bytes);
    if (const auto* failure = std::get_if<parser::Failure>(&runtimes)) {
        require(!failure->message().english.empty() && failure->message().key.empty());
    }

    const auto* deviceList = std::get_if<std::vector<qm::SimulatorDevice>>(&devices);
    const auto* runtimeList = std::get_if<std::vector<parser::RuntimeEntry>>(&runtimes);
    if (deviceList) {
        for (const auto& device : *deviceList) require(!device.udid.empty() && !device.state.empty());
    }
    if (runtimeList) {
        for (std::size_t index = 0; index < runtimeList->size(); ++index) {
            const auto& entry = (*runtimeList)[index];
            require(!entry.version.empty() && !entry.state.empty());
            require(index == 0 || (*runtimeList)[index - 1].id < entry.id);
            if (!deviceList) continue;
            for (const auto& device : *deviceList) {
                (void)parser::deviceUsesRuntime(device, entry.runtimeIdentifier.value_or(""), entry.version,
                                                entry.platform);
            }
        }
    }
    return 0;
}
