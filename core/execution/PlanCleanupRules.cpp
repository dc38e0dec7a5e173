#include "core/execution/PlanCleanupRules.h"

#include "core/catalog/L.h"

namespace qm {

std::optional<LocalizedMessage> NoPlanCleanupRules::validate(const std::optional<CleanupRuleEvidence>&,
                                                             const CleanupUnit&,
                                                             const std::optional<FileIdentity>&) const {
    return L::core::cleanupRule::evidenceNotRecorded();
}

}  // namespace qm
