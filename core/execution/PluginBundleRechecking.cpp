#include "core/execution/PluginBundleRechecking.h"

#include "core/catalog/L.h"

namespace qm {

std::optional<LocalizedMessage> NoPluginBundleRechecking::recheckBundle(const PlanItem&, const PlanPluginRules::Target&,
                                                                        const MeasurementResult::Manifest&,
                                                                        const ContentInspection&) const {
    return L::exec::reasonPluginCheckedChanged();
}

}  // namespace qm
