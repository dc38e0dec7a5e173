#pragma once

#include <set>
#include <string>

namespace qm {

// Which source groups of the review table are open: every group follows the default but those
// listed as exceptions, which take the other state.
struct GroupExpansion {
    bool expandedByDefault = false;
    std::set<std::string> exceptions{};

    bool isExpanded(const std::string& group) const { return expandedByDefault != exceptions.contains(group); }
    // Every group open or closed.
    void setAll(bool expanded) {
        expandedByDefault = expanded;
        exceptions.clear();
    }
    // One group open or closed; an exception only while it differs from the default.
    void set(const std::string& group, bool expanded) {
        if (expanded == expandedByDefault) {
            exceptions.erase(group);
        } else {
            exceptions.insert(group);
        }
    }

    bool operator==(const GroupExpansion&) const = default;
};

}  // namespace qm
