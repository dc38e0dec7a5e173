#include "core/tooloutput/SimctlParser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/base/NameText.h"
#include "core/catalog/L.h"

namespace qm::SimctlParser {

namespace {

using Json = nlohmann::json;
namespace simulator = L::core::simulator;

// The tool's output as one JSON object; none when it does not parse or its top level is anything
// else. The reader never throws on bad bytes.
std::optional<Json> topObject(std::span<const std::uint8_t> output) {
    Json value = Json::parse(output.begin(), output.end(), nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

// A member that is text; none when missing or of another kind.
std::optional<std::string> text(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::string> nonEmptyText(const Json& object, const char* key) {
    auto value = text(object, key);
    if (value && value->empty()) return std::nullopt;
    return value;
}

// A byte count: a whole number in range as it is, a fraction cut toward zero; a negative, not
// finite or too large number is no count at all, so a wrong report never turns into a size.
std::optional<std::uint64_t> byteCount(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) return std::nullopt;
    if (found->is_number_unsigned()) return found->get<std::uint64_t>();
    if (found->is_number_integer()) {
        const auto value = found->get<std::int64_t>();
        if (value < 0) return std::nullopt;
        return static_cast<std::uint64_t>(value);
    }
    if (found->is_number_float()) {
        const double value = found->get<double>();
        // 2^64 is exactly representable; anything at or above it does not fit.
        if (!std::isfinite(value) || value < 0 || value >= 18446744073709551616.0) return std::nullopt;
        return static_cast<std::uint64_t>(value);
    }
    return std::nullopt;
}

}  // namespace

Devices parseDevices(std::span<const std::uint8_t> output) {
    const std::optional<Json> top = topObject(output);
    if (!top) return Failure(simulator::parserNotJSON());
    const auto groups = top->find("devices");
    if (groups == top->end() || !groups->is_object()) return Failure(simulator::parserNoDeviceList());

    std::vector<SimulatorDevice> devices;
    for (const auto& [runtime, group] : groups->items()) {
        if (!group.is_array() ||
            !std::all_of(group.begin(), group.end(), [](const Json& e) { return e.is_object(); })) {
            return Failure(simulator::parserUnexpectedDeviceGroup());
        }
        for (const Json& entry : group) {
            const auto udid = nonEmptyText(entry, "udid");
            if (!udid) return Failure(simulator::parserDeviceWithoutIdentifier());
            const auto state = nonEmptyText(entry, "state");
            if (!state) return Failure(simulator::parserDeviceNoState(*udid));
            const auto available = entry.find("isAvailable");
            if (available == entry.end() || !available->is_boolean()) {
                return Failure(simulator::parserDeviceNoAvailability(*udid));
            }
            devices.push_back(SimulatorDevice{*udid, text(entry, "name").value_or("Unnamed device"), runtime, *state,
                                              available->get<bool>(), text(entry, "availabilityError"),
                                              text(entry, "dataPath")});
        }
    }
    return devices;
}

Runtimes parseRuntimes(std::span<const std::uint8_t> output) {
    const std::optional<Json> top = topObject(output);
    if (!top) return Failure(LocalizedMessage::verbatim("not JSON"));

    std::vector<RuntimeEntry> entries;
    for (const auto& [id, entry] : top->items()) {
        if (!entry.is_object()) return Failure(LocalizedMessage::verbatim("unexpected runtime entry"));
        const auto version = nonEmptyText(entry, "version");
        if (!version) return Failure(LocalizedMessage::verbatim("runtime " + id + " has no version"));
        const auto state = nonEmptyText(entry, "state");
        if (!state) return Failure(LocalizedMessage::verbatim("runtime " + id + " has no state"));
        std::string platform = replacingAll(text(entry, "platformIdentifier").value_or(""), "com.apple.platform.", "");
        entries.push_back(RuntimeEntry{id, text(entry, "runtimeIdentifier"), *version,
                                       text(entry, "build").value_or(""), std::move(platform), *state,
                                       byteCount(entry, "sizeBytes")});
    }
    // Byte order of UTF-8 is the order of the Unicode scalar values.
    std::sort(entries.begin(), entries.end(), [](const RuntimeEntry& a, const RuntimeEntry& b) { return a.id < b.id; });
    return entries;
}

bool deviceUsesRuntime(const SimulatorDevice& device, std::string_view runtimeIdentifier, std::string_view version,
                       std::string_view platform) {
    if (!device.isAvailable) return false;
    if (!runtimeIdentifier.empty()) return device.runtime == runtimeIdentifier;
    return runtimeNameMatches(device.runtime, version, platform);
}

bool runtimeNameMatches(std::string_view deviceRuntime, std::string_view version, std::string_view platform) {
    std::optional<std::string_view> systemName;
    if (platform == "iphonesimulator") systemName = "iOS";
    if (platform == "watchsimulator") systemName = "watchOS";
    if (platform == "appletvsimulator") systemName = "tvOS";
    if (platform == "xrsimulator") systemName = "xrOS";

    std::vector<std::string> parts = nonEmptyPieceStrings(version, '.');
    if (parts.size() > 2) parts.resize(2);
    const std::string joined = joinedText(parts, "-");
    if (joined.empty()) return false;

    // Built in steps: the one-expression form trips g++ 12's -Wrestrict at -O3.
    std::string suffix;
    if (systemName) {
        suffix += '.';
        suffix += *systemName;
    }
    suffix += '-';
    suffix += joined;
    return deviceRuntime.ends_with(suffix);
}

}  // namespace qm::SimctlParser
