/*
 * Looks topics up by linear scan in catalog order; the pointers returned lead into the catalog's
 * own list, so changing or destroying it leaves them dangling.
 */
#include "app/help/HelpCatalog.h"

namespace qm {

const HelpCatalog::Topic* HelpCatalog::topic(const std::string& id) const {
    for (const auto& candidate : topics) {
        if (candidate.id == id) return &candidate;
    }
    return nullptr;
}

std::vector<const HelpCatalog::Topic*> HelpCatalog::topicsInGroup(const std::string& groupID) const {
    std::vector<const Topic*> result;
    for (const auto& candidate : topics) {
        if (candidate.group == groupID) result.push_back(&candidate);
    }
    return result;
}

}  // namespace qm
