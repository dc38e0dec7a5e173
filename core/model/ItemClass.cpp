/*
 * Maps each review class to its catalog title and to whether it can be selected, through switches
 * over the enumerators.
 */
#include "core/model/ItemClass.h"

#include "core/catalog/L.h"

namespace qm {

LocalizedMessage title(ItemClass itemClass) {
    switch (itemClass) {
        case ItemClass::recreatable:
            return L::core::model::itemClassRecreatable();
        case ItemClass::reviewFirst:
            return L::core::model::itemClassReviewFirst();
        case ItemClass::personalData:
            return L::core::model::itemClassPersonalData();
        case ItemClass::protected_:
            return L::core::model::itemClassProtected();
        case ItemClass::notInspected:
            return L::core::model::itemClassNotInspected();
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // about a case left out.
    return {};
}

bool isSelectable(ItemClass itemClass) {
    switch (itemClass) {
        case ItemClass::recreatable:
        case ItemClass::reviewFirst:
        case ItemClass::personalData:
            return true;
        case ItemClass::protected_:
        case ItemClass::notInspected:
            return false;
    }
    // A value outside the enumerators counts as not selectable.
    return false;
}

}  // namespace qm
