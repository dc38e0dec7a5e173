/*
 * Condenses the evidence recorded for a bundle into a digest and later tests the record in two
 * halves. verifyEvidence checks the record itself: its version, its target, its digest and the
 * bundle folder's identity. matchesStructure checks the contents against a fresh read supplied by
 * the caller. Neither covers the other's half, so a bundle is fully confirmed only when both hold.
 */
#include "core/plugins/PluginEvidence.h"

#include <vector>

#include "core/catalog/L.h"
#include "core/rules/RuleEvidence.h"

namespace qm::PluginEvidence {

// The labels, their order and the text forms are all part of the digest: changing one makes
// evidence of the current version, recorded earlier, fail as altered. An absent value and an empty
// one give the same line, such as "id=".
std::string makeFingerprint(const PluginBundleEvidence& evidence) {
    using CleanupRules::fingerprintText;
    const PluginBundleInfo& info = evidence.info;
    const auto optionalText = [](const std::optional<std::string>& value) { return value.value_or(""); };
    return CleanupRules::linesDigest({
        "version=" + std::to_string(evidence.version),
        "format=" + std::string(json::rawValue(evidence.format)),
        "scope=" + std::string(json::rawValue(evidence.scope)),
        "root=" + evidence.root,
        "bundle=" + evidence.bundle,
        "components=" + (info.audioComponentCount ? std::to_string(*info.audioComponentCount) : ""),
        "identity=" + fingerprintText(evidence.bundleIdentity),
        "info=" + fingerprintText(evidence.infoIdentity),
        "program=" + fingerprintText(evidence.executableIdentity),
        "executable=" + info.executable,
        "id=" + optionalText(info.identifier),
        "short=" + optionalText(info.shortVersion),
        "build=" + optionalText(info.version),
        "type=" + optionalText(info.packageType),
        "arch=" + evidence.architectures.label().english,
    });
}

bool matchesStructure(const PluginBundleEvidence& evidence, const PluginBundleStructure& structure) {
    using CleanupRules::fingerprintText;
    // The Info.plist values are compared in full, including the bundle name that the digest leaves
    // out. The identities are compared through their fingerprint texts, so only what those texts
    // contain counts.
    return structure.info == evidence.info && structure.architectures == evidence.architectures &&
           fingerprintText(structure.infoIdentity) == fingerprintText(evidence.infoIdentity) &&
           fingerprintText(structure.executableIdentity) == fingerprintText(evidence.executableIdentity);
}

}  // namespace qm::PluginEvidence

namespace qm::PluginRules {

std::optional<LocalizedMessage> verifyEvidence(const std::optional<PluginBundleEvidence>& evidence,
                                               const PluginTarget& target,
                                               const std::optional<FileIdentity>& identity) {
    if (!evidence) return L::plugins::rulesEvidenceNotRecorded();
    // Tested before the digest, so evidence of another version is reported as such and not as
    // altered.
    if (evidence->version != PluginBundleEvidence::currentVersion) return L::plugins::rulesEvidenceOtherVersion();
    if (evidence->format != target.format || evidence->bundle != target.path || evidence->root != target.root.path ||
        evidence->scope != target.root.scope) {
        return L::plugins::rulesEvidenceOtherTarget();
    }
    // Recomputes the digest from the recorded fields, so a field covered by it that changed after
    // recording no longer agrees with the stored fingerprint.
    if (PluginEvidence::makeFingerprint(*evidence) != evidence->fingerprint) return L::plugins::rulesEvidenceAltered();
    // A missing identity counts as another bundle; evidence cannot hold for a folder whose
    // identity is unknown.
    if (!identity ||
        CleanupRules::fingerprintText(*identity) != CleanupRules::fingerprintText(evidence->bundleIdentity)) {
        return L::plugins::rulesEvidenceOtherBundle();
    }
    return std::nullopt;
}

ProtectionDecision protection(const ProtectionEngine& engine, const PluginTarget& target) {
    return engine.decisionWithAllowance(target.path, target.protectionAllowance());
}

}  // namespace qm::PluginRules
