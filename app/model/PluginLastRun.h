#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qm {

// The outcome of the last removal run of Plugin Cleaner bundles, as its page sums it up.
struct PluginLastRun {
    std::int64_t moved = 0;                // removed or moved to the Trash
    std::int64_t notMoved = 0;             // every other result
    std::optional<std::string> reportURL;  // the run's JSON report; none when it was not written

    bool operator==(const PluginLastRun&) const = default;
};

}  // namespace qm
