#pragma once

#include <set>
#include <string>

namespace qm {

// Which source groups of the review table are open: every group follows the default but those
// listed as exceptions, which take the other state.
struct GroupExpansion {
    bool expandedByDefault = false;
    std::set<std::string> exceptions{};

    bool operator==(const GroupExpansion&) const = default;
};

}  // namespace qm
