#pragma once

#include <mutex>
#include <optional>

#include "core/execution/PlanKeepContext.h"

namespace qm {

// The keep context as the GUI thread last stored it, for readers on other threads (a removal
// run checks every plug-in against it).
class PlanKeepContextSnapshot {
public:
    void store(PlanKeepContext context) {
        const std::lock_guard lock(mutex_);
        context_ = std::move(context);
    }
    std::optional<PlanKeepContext> load() const {
        const std::lock_guard lock(mutex_);
        return context_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<PlanKeepContext> context_;
};

}  // namespace qm
