/*
 * Maps an item class, or a candidate with its restrictions, to the label, symbol and colours shown
 * for it. The candidate's style is built on the one for a class, with at most the label replaced.
 */
#include "app/ui/kit/ClassStyle.h"

#include <algorithm>
#include <variant>

#include "app/ui/kit/Theme.h"
#include "core/catalog/L.h"
#include "core/model/Candidate.h"

namespace qm {

ClassStyle ClassStyle::forItemClass(ItemClass itemClass) {
    switch (itemClass) {
        case ItemClass::recreatable:
            return {L::class_::recreatable(), "arrow.triangle.2.circlepath", Theme::success(), Theme::successTint()};
        case ItemClass::reviewFirst:
            return {L::class_::reviewFirst(), "magnifyingglass.circle", Theme::warning(), Theme::warningTint()};
        case ItemClass::personalData:
            return {L::class_::personalBackup(), "archivebox", Theme::slate(), Theme::slateTint()};
        case ItemClass::protected_:
            return {L::class_::protected_(), "lock.shield", Theme::ink(), Theme::accentTint()};
        case ItemClass::notInspected:
            // Leaves the switch for the return below, which also catches a value outside the
            // enumerators, so every path yields a style.
            break;
    }
    return {L::class_::notInspected(), "eye.slash", Theme::muted(), Theme::mutedTint(), true};
}

ClassStyle ClassStyle::forCandidate(const Candidate& candidate) {
    // Decided before the class is looked at, so a protected candidate whose class is recreatable
    // still gets the lock.
    if (candidate.isProtected()) return forItemClass(ItemClass::protected_);
    auto style = forItemClass(candidate.itemClass);
    const bool waitsForAccess = std::any_of(
        candidate.restrictions().begin(), candidate.restrictions().end(), [](const Restriction& restriction) {
            return std::holds_alternative<Restriction::AccessRequired>(restriction.value);
        });
    if (candidate.itemClass == ItemClass::notInspected && waitsForAccess) style.label = L::class_::accessRequired();
    return style;
}

}  // namespace qm
