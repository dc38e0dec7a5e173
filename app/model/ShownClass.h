#pragma once

#include "core/model/Candidate.h"
#include "core/model/ItemClass.h"

namespace qm {

// The class a candidate shows wherever it appears: protected whenever it counts as protected,
// whatever its class; a not-inspected one that waits for access says so.
struct ShownClass {
    ItemClass itemClass = ItemClass::notInspected;
    bool accessRequired = false;

    static ShownClass of(const Candidate& candidate);

    bool operator==(const ShownClass&) const = default;
};

}  // namespace qm
