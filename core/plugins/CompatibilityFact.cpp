/*
 * Matches a table row's inclusive version range against a host's possibly unknown major version.
 */
#include "core/plugins/CompatibilityFact.h"

namespace qm {

bool CompatibilityFact::holdsFor(std::optional<std::int64_t> majorVersion) const {
    if (!majorVersions) return true;
    return majorVersion && majorVersions->first <= *majorVersion && *majorVersion <= majorVersions->second;
}

}  // namespace qm
