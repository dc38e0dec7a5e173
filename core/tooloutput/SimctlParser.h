#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "core/tooloutput/SimctlFailure.h"
#include "core/tooloutput/SimctlRuntimeEntry.h"
#include "core/tooloutput/SimulatorDevice.h"

// Reads what "xcrun simctl list devices -j" and "xcrun simctl runtime list -j" print, for the
// simulator source and for the removal of devices and runtimes alike: either every record or the
// first problem met, never a partial list. Pure functions of their input; they
// never throw, whatever the bytes.
namespace qm::SimctlParser {

using RuntimeEntry = SimctlRuntimeEntry;
using Failure = SimctlFailure;
using Devices = std::variant<std::vector<SimulatorDevice>, Failure>;
using Runtimes = std::variant<std::vector<RuntimeEntry>, Failure>;

// Devices in group order (the reader's key order), then list order. Failures carry catalog keys.
Devices parseDevices(std::span<const std::uint8_t> output);

// Entries sorted by id. Failures carry English texts with an empty key.
Runtimes parseRuntimes(std::span<const std::uint8_t> output);

// Whether an available device runs on the runtime: by identifier when one is given, otherwise by
// the platform's system name and the first two pieces of the version at the end of the device's
// runtime ("....iOS-17-5" for iOS 17.5.1).
bool deviceUsesRuntime(const SimulatorDevice& device, std::string_view runtimeIdentifier, std::string_view version,
                       std::string_view platform);

// Whether the runtime a device was listed under ends in the platform's system name and the first
// two pieces of the version, whether or not the device is available.
bool runtimeNameMatches(std::string_view deviceRuntime, std::string_view version, std::string_view platform);

}  // namespace qm::SimctlParser
