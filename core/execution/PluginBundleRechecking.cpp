/*
 * Decides, just before a plug-in bundle is moved, whether it is still the one recorded in the plan
 * item, and which processes stand in the way. The checks run from the bundle's structure to its
 * folder's identity to whether it can be moved, and the first that fails gives the reason.
 */
#include "core/execution/PluginBundleRechecking.h"

#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/plugins/PluginBundleReader.h"
#include "core/plugins/PluginEvidence.h"
#include "core/plugins/PluginMovability.h"
#include "core/plugins/PluginProcessRules.h"
#include "core/rules/RuleEvidence.h"

namespace qm {

std::optional<LocalizedMessage> VerifiedPluginBundleRechecking::recheckBundle(const PlanItem& item,
                                                                              const PlanPluginRules::Target& target,
                                                                              const MeasurementResult::Manifest&,
                                                                              const ContentInspection&) const {
    // Without recorded evidence there is nothing to compare the bundle with, so the item is
    // refused.
    if (!item.pluginBundle) return L::exec::reasonPluginChecksMissing();
    const PluginBundleEvidence& evidence = *item.pluginBundle;
    const auto read = PluginBundleReader::readStructure(target.path);
    const auto* structure = std::get_if<PluginBundleStructure>(&read);
    // A failed read holds no structure and is answered like a changed bundle.
    if (!structure || !PluginEvidence::matchesStructure(evidence, *structure))
        return L::exec::reasonPluginCheckedChanged();
    // The folder itself, taken afresh: a folder replaced at the same path is another bundle.
    const auto folder = lstatIdentityIfPresent(target.path);
    // The structure can match while the folder is a different one, so the identity is compared as
    // well. A folder that vanished after the read above is empty here and must be caught before it
    // is dereferenced.
    if (!folder || CleanupRules::fingerprintText(*folder) != CleanupRules::fingerprintText(evidence.bundleIdentity)) {
        return L::exec::reasonPluginCheckedChanged();
    }
    // Asked last, so the answer concerns a bundle already shown to be the recorded one.
    return PluginRules::movabilityBlocker(target.path);
}

std::vector<LocalizedMessage> VerifiedPluginBundleRechecking::processBlockers(
    const PlanPluginRules::Target& target, const std::optional<std::string>& executable,
    const ProcessSnapshot& snapshot) const {
    return PluginRules::processBlockers(target.bundle, executable, snapshot);
}

}  // namespace qm
