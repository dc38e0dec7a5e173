#pragma once

#include <string>

#include "core/base/FieldHashing.h"
#include "core/base/Timestamp.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/execution/ItemOutcome.h"
#include "core/model/CandidateID.h"
#include "core/model/DeletionMethod.h"
#include "core/model/Json.h"

namespace qm {

// One plan item's result in a removal run. For an item that ran, the times bracket its routine;
// for one cancelled before it began, both are readings taken when the cancel was seen.
struct ItemResult {
    CandidateID id;
    LocalizedMessage name;
    std::string location;
    DeletionMethod method;
    ItemOutcome outcome;
    Timestamp startedAt{};
    Timestamp finishedAt{};

    bool operator==(const ItemResult&) const = default;
};
QM_JSON_RECORD(ItemResult, id, name, location, method, outcome, startedAt, finishedAt)

}  // namespace qm

template <>
struct std::hash<qm::ItemResult> : qm::RecordFieldsHash<qm::ItemResult> {};
