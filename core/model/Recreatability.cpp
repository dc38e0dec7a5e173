/*
 * Picks the text for a recreatability value, either from the active case or from the catalog.
 */
#include "core/model/Recreatability.h"

#include "core/catalog/L.h"

namespace qm {

LocalizedMessage Recreatability::message() const {
    return std::visit(
        []<class Case>(const Case& recreatability) -> LocalizedMessage {
            // Unknown has no message member, so the choice must be made at compile time; a plain
            // if would not compile for it.
            if constexpr (std::is_same_v<Case, Unknown>) {
                return L::core::model::recreatabilityUnknown();
            } else {
                return recreatability.message;
            }
        },
        value);
}

}  // namespace qm
