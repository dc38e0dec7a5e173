#pragma once
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>
#include "core/model/LocationCoverage.h"
#include "core/model/ProviderFailure.h"
#include "core/model/ProviderID.h"

namespace qm {

// The tallies of one scan for its summary: coverage records and failures in arrival order, and
// candidate counts for the scan and for each running source. Shared by the scan's provider
// threads; every operation is thread-safe. A count that would overflow ends the process.
class ScanCollector {
public:
    void appendCoverage(const LocationCoverage& coverage);
    // Counts one candidate for the whole scan and for `provider`.
    void countCandidate(const ProviderID& provider);
    // The candidates counted for `provider`; 0 when none.
    std::int64_t count(const ProviderID& provider) const;
    void appendFailure(const ProviderFailure& failure);

    std::vector<LocationCoverage> coverage() const;
    std::vector<ProviderFailure> failures() const;
    std::int64_t candidates() const;

private:
    mutable std::mutex mutex_;
    std::vector<LocationCoverage> coverage_;
    std::vector<ProviderFailure> failures_;
    std::int64_t candidates_ = 0;
    std::unordered_map<ProviderID, std::int64_t> perProvider_;
};

}  // namespace qm
