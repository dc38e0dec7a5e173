#pragma once

#include "core/execution/PlanItem.h"
#include "core/model/JsonWriter.h"

namespace qm {

// A plan item's JSON text written straight to the writer, as the plan digest takes it: the same
// seventeen keys as its document, without building one.
void qmJsonWrite(json::Writer& writer, const PlanItem& item);

}  // namespace qm
