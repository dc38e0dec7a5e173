#include "core/model/CleanupBrake.h"

#include "core/base/Hashing.h"

namespace qm {

std::optional<LocalizedMessage> CleanupBrake::reason(const ProviderID& source) const {
    if (wholeVersion) return wholeVersion;
    const auto found = sources.find(source);
    if (found == sources.end()) return std::nullopt;
    return found->second;
}

}  // namespace qm

std::size_t std::hash<qm::CleanupBrake>::operator()(const qm::CleanupBrake& brake) const {
    std::size_t seed = qm::hashValue(brake.wholeVersion);
    // The map iterates in key order, so equal maps feed equal sequences.
    for (const auto& [source, reason] : brake.sources) qm::hashCombine(seed, qm::hashValues(source, reason));
    return seed;
}
