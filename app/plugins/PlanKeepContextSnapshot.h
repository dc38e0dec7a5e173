#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "core/execution/PlanKeepContext.h"

namespace qm {

// The keep context as the GUI thread last stored it, with the plug-in scan it belongs to, for
// readers on other threads (a removal run checks every plug-in against it).
class PlanKeepContextSnapshot {
public:
    void store(std::int64_t generation, PlanKeepContext context) {
        const std::lock_guard lock(mutex_);
        generation_ = generation;
        context_ = std::move(context);
    }
    // None when the scan numbered `generation` is no longer the current one.
    std::optional<PlanKeepContext> load(std::int64_t generation) const {
        const std::lock_guard lock(mutex_);
        if (generation != generation_) return std::nullopt;
        return context_;
    }

private:
    mutable std::mutex mutex_;
    std::int64_t generation_ = 0;
    std::optional<PlanKeepContext> context_;
};

}  // namespace qm
