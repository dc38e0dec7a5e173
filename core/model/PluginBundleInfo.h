#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/model/Json.h"

namespace qm {

// What a plug-in bundle's Info.plist says: identifier, name, versions, the program it names,
// package type and the number of Audio Unit components. Only `executable` is always present.
struct PluginBundleInfo {
    std::optional<std::string> identifier;
    std::optional<std::string> name;
    std::optional<std::string> shortVersion;
    std::optional<std::string> version;
    std::string executable;
    std::optional<std::string> packageType;
    std::optional<std::int64_t> audioComponentCount;

    // The version shown to the user: the short version, followed by the build version in
    // parentheses when that differs; the build version alone when there is no short version.
    std::optional<std::string> versionText() const;

    bool operator==(const PluginBundleInfo&) const = default;
};
QM_JSON_RECORD(PluginBundleInfo, identifier, name, shortVersion, version, executable, packageType, audioComponentCount)

}  // namespace qm
