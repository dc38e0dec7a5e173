/*
 * Looks up and stores measurement results by path under one mutex; the first result stored for a
 * path stays, and lookups return copies.
 */
#include "core/scan/SharedMeasurements.h"

namespace qm {

std::optional<MeasurementResult> SharedMeasurements::find(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = results_.find(path);
    if (found == results_.end()) return std::nullopt;
    return found->second;
}

void SharedMeasurements::keep(const std::string& path, const MeasurementResult& result) {
    std::lock_guard lock(mutex_);
    results_.try_emplace(path, result);
}

}  // namespace qm
