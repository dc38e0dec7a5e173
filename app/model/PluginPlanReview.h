#pragma once

#include <cstdint>

#include "core/model/Uuid.h"

namespace qm {

// The Plugin Cleaner plan under review and the plug-in scan generation it was built from.
struct PluginPlanReview {
    Uuid plan;
    std::int64_t generation = 0;

    bool operator==(const PluginPlanReview&) const = default;
};

}  // namespace qm
