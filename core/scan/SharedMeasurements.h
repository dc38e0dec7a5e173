#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/measure/MeasurementResult.h"

namespace qm {

// The plain measurements one scan has made (generic role, no protection, exemptions or manifest,
// the scan's own limits), by expanded path, so that a source measuring a folder another source of
// the same scan measured already takes that walk's result instead of walking the folder again.
// One per scan; safe to use from several threads.
class SharedMeasurements {
public:
    // The result kept for the path, if any.
    std::optional<MeasurementResult> find(const std::string& path) const;
    // Keeps the result for the path; a result kept before for it stays.
    void keep(const std::string& path, const MeasurementResult& result);

private:
    mutable std::mutex mutex_;
    std::map<std::string, MeasurementResult, std::less<>> results_;
};

}  // namespace qm
