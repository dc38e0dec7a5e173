#include "core/scan/ScanCollector.h"

#include <cstdlib>
#include <limits>
#include <utility>

#include "core/base/Utf8Text.h"

namespace qm {

namespace {

void increment(std::int64_t& count) {
    if (count == std::numeric_limits<std::int64_t>::max()) std::abort();
    ++count;
}

}  // namespace

void ScanCollector::appendCoverage(const LocationCoverage& coverage) {
    // The summary is saved with the settings and in reports, both UTF-8 JSON: a path in other
    // bytes (a name some Linux program wrote) would keep either from being saved, so it is kept
    // there with U+FFFD in their place, as the screens show it.
    LocationCoverage recorded = coverage;
    recorded.path = utf8Repaired(coverage.path);
    std::lock_guard lock(mutex_);
    coverage_.push_back(std::move(recorded));
}

void ScanCollector::countCandidate(const ProviderID& provider) {
    std::lock_guard lock(mutex_);
    increment(candidates_);
    increment(perProvider_[provider]);
}

std::int64_t ScanCollector::count(const ProviderID& provider) const {
    std::lock_guard lock(mutex_);
    const auto entry = perProvider_.find(provider);
    return entry != perProvider_.end() ? entry->second : 0;
}

void ScanCollector::appendFailure(const ProviderFailure& failure) {
    // A source's error text may quote a path in other bytes; the summary keeps it saveable.
    ProviderFailure recorded = failure;
    recorded.message = utf8Repaired(failure.message);
    std::lock_guard lock(mutex_);
    failures_.push_back(std::move(recorded));
}

std::vector<LocationCoverage> ScanCollector::coverage() const {
    std::lock_guard lock(mutex_);
    return coverage_;
}

std::vector<ProviderFailure> ScanCollector::failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

std::int64_t ScanCollector::candidates() const {
    std::lock_guard lock(mutex_);
    return candidates_;
}

}  // namespace qm
