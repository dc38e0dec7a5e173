/*
 * Reduces the host choices to their fingerprint and one message for each plug-in format they keep.
 */
#include "core/execution/PlanKeepContext.h"

#include "core/plugins/PluginKeepRules.h"

namespace qm {

PlanKeepContext PlanKeepContext::from(const PluginKeepContext& context) {
    PlanKeepContext plan{context.fingerprint(), {}};
    // A format missing from this list would get no entry and so count as releasable.
    for (const PluginFormat format :
         {PluginFormat::vst2, PluginFormat::vst3, PluginFormat::aax, PluginFormat::au, PluginFormat::clap}) {
        if (const auto reason = PluginKeepRules::reason(format, context))
            plan.keepReasons.emplace(format, reason->message());
    }
    return plan;
}

}  // namespace qm
