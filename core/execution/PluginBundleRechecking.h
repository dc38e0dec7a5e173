#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/execution/PlanItem.h"
#include "core/execution/PlanPluginRules.h"
#include "core/measure/MeasurementResult.h"
#include "core/model/ContentInspection.h"
#include "core/system/ProcessSnapshot.h"

namespace qm {

// What the engine asks of the plug-in rules right before it moves a bundle: whether the bundle is
// still what was checked at review, and which running programs hold it. Every answer is a value.
class PluginBundleRechecking {
public:
    virtual ~PluginBundleRechecking() = default;
    // Why the bundle, read again and compared with the item's evidence and the fresh walk, may
    // not be moved now; none lets it go.
    virtual std::optional<LocalizedMessage> recheckBundle(const PlanItem& item, const PlanPluginRules::Target& target,
                                                          const MeasurementResult::Manifest& manifest,
                                                          const ContentInspection& inspection) const = 0;
    // The running programs that hold the bundle (its executable named `executable`), in order.
    virtual std::vector<LocalizedMessage> processBlockers(const PlanPluginRules::Target& target,
                                                          const std::optional<std::string>& executable,
                                                          const ProcessSnapshot& snapshot) const = 0;
};

// The plug-in rules themselves: the bundle read again and compared with its evidence, its folder
// still the one checked, the system still letting it move; the running-process rules.
class VerifiedPluginBundleRechecking final : public PluginBundleRechecking {
public:
    std::optional<LocalizedMessage> recheckBundle(const PlanItem& item, const PlanPluginRules::Target& target,
                                                  const MeasurementResult::Manifest& manifest,
                                                  const ContentInspection& inspection) const override;
    std::vector<LocalizedMessage> processBlockers(const PlanPluginRules::Target& target,
                                                  const std::optional<std::string>& executable,
                                                  const ProcessSnapshot& snapshot) const override;
};

}  // namespace qm
