/*
 * Picks, from the unit's shape, the process names whose owner blocks removal. The names of one
 * shape share one owner and one action message, and a shape without such programs gets an empty
 * list.
 */
#include "core/rules/RuleOwners.h"

#include "core/catalog/L.h"

namespace qm::CleanupRules {
namespace {

// The values go in by position, so they must follow ProcessOwner's member order.
ProcessOwner blockingOwner(std::vector<std::string> processNames, std::uint32_t userID, LocalizedMessage action) {
    return ProcessOwner{std::nullopt, std::move(processNames), {}, std::nullopt, std::nullopt, userID,
                        true,         std::move(action)};
}

}  // namespace

std::vector<ProcessOwner> owners(const CleanupUnit& unit, std::uint32_t userID) {
    if (unit.shape.is<CleanupUnit::SeleniumDriver>() || unit.shape.is<CleanupUnit::SeleniumManager>()) {
        return {blockingOwner({"selenium-manager"}, userID, L::core::cleanupRule::ownerSeleniumAction())};
    }
    if (unit.shape.is<CleanupUnit::FirebaseUnpacked>()) {
        return {
            blockingOwner({"java", "node", "firebase"}, userID, L::core::cleanupRule::ownerFirebaseUnpackedAction())};
    }
    return {};
}

}  // namespace qm::CleanupRules
