/*
 * Turns a list of names into one short message text, sorting first so that the names shown do not
 * depend on the order they were found in.
 */
#include "core/rules/NameList.h"

#include <algorithm>

#include "core/catalog/L.h"

namespace qm::CleanupRules {

LocalizedMessage nameList(std::vector<std::string> names) {
    constexpr std::size_t shown = 3;
    std::ranges::sort(names);
    std::string joined;
    for (std::size_t index = 0; index < std::min(shown, names.size()); ++index) {
        joined += (index == 0 ? "" : ", ") + names[index];
    }
    // Returning here keeps the subtraction below from wrapping; five names show three and pass on
    // 2.
    if (names.size() <= shown) return LocalizedMessage::verbatim(joined);
    return L::core::cleanupRule::checkNamesAndMore(joined, static_cast<std::int64_t>(names.size() - shown));
}

}  // namespace qm::CleanupRules
