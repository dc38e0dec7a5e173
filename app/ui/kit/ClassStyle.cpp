/*
 * Maps a candidate's class to its label, symbol and colours. Every shown style starts from the
 * class's fixed one, and required access then changes the label alone.
 */
#include "app/ui/kit/ClassStyle.h"

#include "app/ui/kit/Theme.h"
#include "core/catalog/L.h"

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
            // Leaves the switch for the return below, the one style with a dashed outline; a value
            // outside the enum ends there too.
            break;
    }
    return {L::class_::notInspected(), "eye.slash", Theme::muted(), Theme::mutedTint(), true};
}

ClassStyle ClassStyle::forShown(ShownClass shown) {
    ClassStyle style = forItemClass(shown.itemClass);
    // Symbol, colours and dash stay those of the class.
    if (shown.accessRequired) style.label = L::class_::accessRequired();
    return style;
}

}  // namespace qm
