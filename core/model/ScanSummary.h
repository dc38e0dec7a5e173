#pragma once

#include <cstdint>
#include <vector>

#include "core/base/Hashing.h"
#include "core/base/Timestamp.h"
#include "core/model/Json.h"
#include "core/model/LocationCoverage.h"
#include "core/model/ProviderFailure.h"

namespace qm {

// The outcome of one scan, kept as the last scan in the settings and written into audit reports.
struct ScanSummary {
    Timestamp startedAt{};
    Timestamp finishedAt{};
    bool wasCancelled = false;
    std::vector<LocationCoverage> coverage{};  // in the order the events arrived
    std::int64_t candidateCount = 0;
    std::vector<ProviderFailure> failures{};  // in the order of failure

    bool operator==(const ScanSummary&) const = default;
};
QM_JSON_RECORD(ScanSummary, startedAt, finishedAt, wasCancelled, coverage, candidateCount, failures)

}  // namespace qm
