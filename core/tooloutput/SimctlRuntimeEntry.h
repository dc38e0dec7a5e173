#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/Hashing.h"

namespace qm {

// One installed simulator runtime image as the simulator tool's runtime list gives it.
struct SimctlRuntimeEntry {
    std::string id;  // the entry's key in the list
    std::optional<std::string> runtimeIdentifier;
    std::string version;   // never empty
    std::string build;     // empty when the list gives none
    std::string platform;  // "iphonesimulator"...: the platform identifier without "com.apple.platform."
    std::string state;     // "Ready"...; never empty
    std::optional<std::uint64_t> sizeBytes;

    bool operator==(const SimctlRuntimeEntry&) const = default;
};

}  // namespace qm

template <>
struct std::hash<qm::SimctlRuntimeEntry> {
    std::size_t operator()(const qm::SimctlRuntimeEntry& entry) const {
        return qm::hashValues(entry.id, entry.runtimeIdentifier, entry.version, entry.build, entry.platform,
                              entry.state, entry.sizeBytes);
    }
};
