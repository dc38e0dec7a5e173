#pragma once

#include <optional>
#include <string>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/FileIdentity.h"
#include "core/model/PluginBundleEvidence.h"
#include "core/model/ProtectionDecision.h"
#include "core/plugins/PluginBundleStructure.h"
#include "core/plugins/PluginTarget.h"
#include "core/protection/ProtectionEngine.h"

// What the plug-in scan recorded about a bundle, checked again before the bundle is moved: its
// fingerprint, its match with a fresh read, and whether it still belongs to this build, target
// and bundle folder. Pure; reads no file.
namespace qm::PluginEvidence {

// SHA-256, 64 lower-case hexadecimal digits, of the fifteen lines "version=" ... "arch=" over
// every field but the assessment time, the Info.plist's bundle name and the fingerprint itself.
std::string makeFingerprint(const PluginBundleEvidence& evidence);

// Whether a fresh read of the bundle still shows the recorded Info.plist values, architectures,
// and the identity texts of its Info.plist and program. The bundle folder is the caller's to test.
bool matchesStructure(const PluginBundleEvidence& evidence, const PluginBundleStructure& structure);

}  // namespace qm::PluginEvidence

namespace qm::PluginRules {

// The first check the recorded evidence fails for the target as recognised now and the bundle
// folder's identity recorded at review: not recorded, another version, another target, altered,
// another bundle folder. None when it still holds.
std::optional<LocalizedMessage> verifyEvidence(const std::optional<PluginBundleEvidence>& evidence,
                                               const PluginTarget& target, const std::optional<FileIdentity>& identity);

// The protection decision for the bundle inside its own plug-in folder: the profile rules its
// allowance names do not protect it; every other rule and every Always keep entry does.
ProtectionDecision protection(const ProtectionEngine& engine, const PluginTarget& target);

}  // namespace qm::PluginRules
