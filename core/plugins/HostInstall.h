#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qm {

// One installed copy of a music host as the keep rules see it: its name as the user sees it and
// the leading number of its version, when known.
struct HostInstall {
    std::string name;
    std::optional<std::int64_t> majorVersion;

    bool operator==(const HostInstall&) const = default;
};

}  // namespace qm
