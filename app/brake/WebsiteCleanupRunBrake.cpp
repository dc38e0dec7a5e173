/*
 * Merges each answer into the run's memory under one lock, so a later empty answer returns the
 * brakes seen before instead of lifting them.
 */
#include "app/brake/WebsiteCleanupRunBrake.h"

namespace qm {

std::optional<CleanupBrake> WebsiteCleanupRunBrake::observe(const std::optional<CleanupBrake>& current) {
    const std::lock_guard lock(mutex_);
    if (current) {
        if (!observed_.wholeVersion) observed_.wholeVersion = current->wholeVersion;
        for (const auto& [source, reason] : current->sources) observed_.sources.try_emplace(source, reason);
    }
    if (!observed_.wholeVersion && observed_.sources.empty()) return std::nullopt;
    return observed_;
}

}  // namespace qm
