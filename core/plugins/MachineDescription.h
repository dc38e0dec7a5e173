#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// The processor and system version of the machine, shown as the Plugin Cleaner's machine line.
struct MachineDescription {
    struct SystemVersion {
        std::int64_t major = 0;
        std::int64_t minor = 0;
        std::int64_t patch = 0;
    };
    // A 4-byte integer system value read by name ("hw.optional.arm64"); none when it cannot be.
    using IntegerReader = std::function<std::optional<std::int32_t>(std::string_view name)>;

    bool isAppleSilicon = false;
    bool isTranslated = false;
    std::string osVersion;  // "14.4.1"; "14.0" without a patch number
    // Another system than macOS says what it is: its name ("Linux") and its processor's
    // ("x86_64"); both empty on a Mac.
    std::string systemName;
    std::string processor;

    // The running machine. Never fails: a value that cannot be read counts as false.
    static MachineDescription current();
    // The description from the values a reader gives and the system version.
    static MachineDescription describe(const IntegerReader& read, SystemVersion version);

    // "Apple silicon · macOS 14.4.1", with " · Rosetta" when translated; on another system its
    // processor, name and version: "x86_64 · Linux 6.1.0".
    LocalizedMessage headerText() const;
    // The machine line's help: what the line says the machine is.
    LocalizedMessage helpText() const;

    bool operator==(const MachineDescription&) const = default;
};

}  // namespace qm
