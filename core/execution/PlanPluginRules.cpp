#include "core/execution/PlanPluginRules.h"

#include "core/catalog/L.h"

namespace qm {

std::optional<LocalizedMessage> NoPlanPluginRules::verifyEvidence(const std::optional<PluginBundleEvidence>&,
                                                                  const Target&,
                                                                  const std::optional<FileIdentity>&) const {
    return L::plugins::rulesEvidenceNotRecorded();
}

}  // namespace qm
