#pragma once

#include "core/measure/MeasurementResult.h"
#include "core/scan/SharedByPath.h"

namespace qm {

// The plain measurements one scan has made (generic role, no protection, exemptions or manifest,
// the scan's own limits), by expanded path, so that a source measuring a folder another source of
// the same scan measured already takes that walk's result instead of walking the folder again.
using SharedMeasurements = SharedByPath<MeasurementResult>;

}  // namespace qm
