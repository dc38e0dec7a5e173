#pragma once

#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"

namespace qm::CleanupRules {

// The names a blocker lists: sorted, the first three joined by ", " (shown as they are), and with
// four or more "… and N more".
LocalizedMessage nameList(std::vector<std::string> names);

}  // namespace qm::CleanupRules
