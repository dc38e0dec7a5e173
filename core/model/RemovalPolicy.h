#pragma once
#include <optional>
#include "core/model/CleanupBrake.h"

namespace qm {

// The removal policy in force, handed to scan contexts, planners, removal runs and the helper's
// gates: the cleanup brake as it stood when the value was built. The default has no brake.
struct RemovalPolicy {
    std::optional<CleanupBrake> cleanupBrake;
    bool operator==(const RemovalPolicy&) const = default;
};

}  // namespace qm
