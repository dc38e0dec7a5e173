/*
 * Works out the class to show from a candidate's protection first, then its own class and
 * restrictions.
 */
#include "app/model/ShownClass.h"

#include <algorithm>
#include <variant>

namespace qm {

ShownClass ShownClass::of(const Candidate& candidate) {
    if (candidate.isProtected()) return {ItemClass::protected_, false};
    const bool waitsForAccess = std::any_of(
        candidate.restrictions().begin(), candidate.restrictions().end(), [](const Restriction& restriction) {
            return std::holds_alternative<Restriction::AccessRequired>(restriction.value);
        });
    // An access restriction sets the flag only for notInspected; other classes keep it false.
    return {candidate.itemClass, candidate.itemClass == ItemClass::notInspected && waitsForAccess};
}

}  // namespace qm
