#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/model/ScanScope.h"

namespace qm::testing {

// A scan scope that includes the advanced review and leaves out the given paths.
inline ScanScope reviewScope(std::vector<std::string> excluded = {}) {
    ScanScope scope;
    scope.includeAdvancedReview = true;
    scope.excludedPaths = std::move(excluded);
    return scope;
}

}  // namespace qm::testing
