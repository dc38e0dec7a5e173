#pragma once

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

namespace qm {

// What one known entry of an assistant's folder is, for the reader of its row.
struct AssistantGroup {
    LocalizedMessage title;    // the row's name, with the entry's name after it
    LocalizedMessage purpose;  // what the assistant keeps there
    LocalizedMessage impact;   // what removing it would do

    bool operator==(const AssistantGroup&) const = default;
};
QM_JSON_RECORD(AssistantGroup, title, purpose, impact)

}  // namespace qm
