/*
 * Supplies the two helper identity texts built at run time: the catalog's English description of
 * the right and a signing requirement formatted from two identifiers.
 */
#include "core/privileged/HelperIdentity.h"

#include <fmt/format.h>

#include "core/catalog/L.h"

namespace qm::HelperIdentity {

std::string authorizationRightDescription() { return L::helper::authRightDescription().english; }

std::string codeSigningRequirement(std::string_view bundleID, std::string_view teamID) {
    return fmt::format("anchor apple generic and identifier \"{}\" and certificate leaf[subject.OU] = \"{}\"", bundleID,
                       teamID);
}

}  // namespace qm::HelperIdentity
