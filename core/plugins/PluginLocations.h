#pragma once
#include <optional>
#include <string>

namespace qm {

// The two base folders from which every plug-in folder is derived: the user's home and the
// system root ("/" in every use).
struct PluginLocations {
    std::string home;
    std::optional<std::string> systemRoot;
    bool operator==(const PluginLocations&) const = default;
};

}  // namespace qm
