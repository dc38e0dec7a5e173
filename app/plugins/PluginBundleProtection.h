#pragma once

#include "core/model/Candidate.h"
#include "core/plugins/PluginZones.h"
#include "core/protection/ProtectionEngine.h"

namespace qm::PluginBundleProtection {

// Marks a bundle that the engine protects, or that holds a protected place, as protected with
// no method; only ever adds protection. True when the bundle changed. Pure: any thread.
bool mark(Candidate& bundle, const ProtectionEngine& protection, const PluginRules::PluginZones& zones);

// Whether two engines decide alike: the same profile, Always keep list and home.
bool sameRules(const ProtectionEngine& a, const ProtectionEngine& b);

}  // namespace qm::PluginBundleProtection
