#pragma once

#include "core/measure/MeasurementResult.h"
#include "core/model/ContentInspection.h"
#include "core/rules/CleanupUnit.h"
#include "core/rules/RuleAssessment.h"
#include "core/rules/RuleEnvironment.h"

namespace qm::CleanupRules {

// Decides whether one unit is exactly what its tool keeps there: the generic checks, then the
// checks of the unit's shape, then the review matches its checks did not explain. Evidence is
// recorded only when no blocker remains. Reads files and asks the environment about processes;
// writes nothing and never fails (every problem is a blocker).
RuleAssessment assess(const CleanupUnit& unit, const MeasurementResult::Manifest& manifest,
                      const ContentInspection& inspection, const RuleEnvironment& env);

}  // namespace qm::CleanupRules
