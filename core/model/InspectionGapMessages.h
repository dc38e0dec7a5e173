#pragma once
#include <vector>
#include "core/catalog/LocalizedMessage.h"
#include "core/model/InspectionGap.h"

namespace qm {

// One message for the gaps of an inspection, as restrictions, rules and plans show why it is
// incomplete: each gap's own text, in order, joined with "; " (a single gap gives its own message).
LocalizedMessage inspectionGapMessages(const std::vector<InspectionGap>& gaps);

}  // namespace qm
