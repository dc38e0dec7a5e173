#pragma once

#include <mutex>
#include <optional>

#include "core/model/CleanupBrake.h"

namespace qm {

// The brake of one removal run: a pause seen once during the run stays in force to its end, even
// when a later answer lifts it. One per run; safe to call from any thread.
class WebsiteCleanupRunBrake {
public:
    // Adds what `current` pauses to what the run has seen (a whole-version reason, once taken,
    // is kept; a source keeps its first reason) and returns it; none while nothing was seen.
    std::optional<CleanupBrake> observe(const std::optional<CleanupBrake>& current);

private:
    std::mutex mutex_;
    CleanupBrake observed_;
};

}  // namespace qm
