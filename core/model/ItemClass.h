#pragma once

#include <cstdint>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

namespace qm {

// The review class of a candidate; its raw value is the case name.
enum class ItemClass : std::uint8_t { recreatable, reviewFirst, personalData, protected_, notInspected };
QM_JSON_ENUM(ItemClass, recreatable, reviewFirst, personalData, protected_, notInspected)

// The class's title from the message catalog ("Re-creatable", "Review first"...).
LocalizedMessage title(ItemClass itemClass);

// Whether candidates of the class may be selected for removal at all: never for `protected`
// and `notInspected` (a candidate adds its own further conditions).
bool isSelectable(ItemClass itemClass);

}  // namespace qm
