#pragma once

#include <string>
#include <string_view>

#include "core/execution/SimctlParsing.h"

namespace qm {

// The simulator source's parsers as the engine asks for them before it deletes a device or a
// runtime, so both sides read simctl's listings the same way.
class SimctlListingParser final : public SimctlParsing {
public:
    Devices parseDevices(std::string_view output) const override;
    Runtimes parseRuntimes(std::string_view output) const override;
    // Also true for a device that is no longer available: the engine decides which of those still
    // keep the runtime in use, so none may drop out here.
    bool deviceUsesRuntime(const Device& device, const std::string& version, const std::string& platform) const override;
};

}  // namespace qm
