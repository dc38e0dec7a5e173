#pragma once

#include <cstddef>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/CandidateID.h"
#include "core/model/Json.h"

namespace qm {

// One selected candidate left out of a plan: refused by a check, or dropped because another item
// of the plan contains it.
struct PlanRejection {
    CandidateID id;
    LocalizedMessage name;  // the candidate's name; the identifier's text when it is gone
    LocalizedMessage reason;

    bool operator==(const PlanRejection&) const = default;
};
QM_JSON_RECORD(PlanRejection, id, name, reason)

}  // namespace qm

template <>
struct std::hash<qm::PlanRejection> {
    std::size_t operator()(const qm::PlanRejection& rejection) const {
        return qm::hashValues(rejection.id, rejection.name, rejection.reason);
    }
};
