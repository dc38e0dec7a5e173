/*
 * Builds the record that ties a rule's verdict to one exact object and later tests whether it
 * still holds. makeEvidence sorts the references and condenses the rule, version, root and
 * references into a fingerprint; validate recomputes it from the stored fields and then compares
 * the root with the identity held now. Both sides go through the same text helpers, so a change to
 * that text makes existing evidence fail as altered.
 */
#include "core/rules/RuleEvidence.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/base/Sha256.h"
#include "core/catalog/L.h"

namespace qm::CleanupRules {
namespace {

std::string shortestDecimal(double value) {
    // Plain positional digits where they fit; a value too tiny or too huge for that takes the
    // shortest form with an exponent, the same every time.
    std::array<char, 400> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc()) result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    // 12 becomes "12.0", while 12.5 stays as it is. The n in the search set leaves "inf" and "nan"
    // without a suffix.
    std::string text(buffer.data(), result.ptr);
    // A whole number of seconds still shows that it is a fraction-carrying time.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

void sortByPath(std::vector<CleanupReference>& references) {
    std::ranges::stable_sort(references, [](const CleanupReference& first, const CleanupReference& second) {
        return first.path < second.path;
    });
}

}  // namespace

std::string fingerprintText(const FileIdentity& identity) {
    const std::string prefix = std::to_string(identity.device) + ":" + std::to_string(identity.inode) + ":";
    // Adding or removing an entry changes a folder's modification time, so a folder is identified
    // by device and inode alone: device 1 and inode 42 give "1:42:d".
    if (identity.fileType == FileType::directory) return prefix + "d";
    return prefix + std::string(json::rawValue(identity.fileType)) + ":" + std::to_string(identity.size) + ":" +
           shortestDecimal(identity.modificationTime);
}

CleanupRuleEvidence makeEvidence(CleanupRuleKind rule, std::string root, FileIdentity rootIdentity,
                                 std::vector<CleanupReference> references, std::vector<std::string> facts,
                                 Timestamp assessedAt) {
    CleanupRuleEvidence evidence;
    evidence.rule = rule;
    evidence.version = CleanupRuleEvidence::currentVersion;
    evidence.root = std::move(root);
    evidence.rootIdentity = rootIdentity;
    evidence.references = std::move(references);
    sortByPath(evidence.references);
    evidence.facts = std::move(facts);
    evidence.assessedAt = assessedAt;
    // Has to come last, because it reads the fields set above.
    evidence.fingerprint = makeFingerprint(evidence);
    return evidence;
}

// The lines "a" and "b" are hashed as three bytes: a, line feed, b. An empty list hashes zero
// bytes.
std::string linesDigest(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t index = 0; index < lines.size(); ++index) text += (index == 0 ? "" : "\n") + lines[index];
    Sha256 hasher;
    hasher.update(text.data(), text.size());
    return Sha256::hex(hasher.finish());
}

std::string makeFingerprint(const CleanupRuleEvidence& evidence) {
    std::vector<std::string> lines{"rule=" + std::string(ruleID(evidence.rule)),
                                   "version=" + std::to_string(evidence.version), "root=" + evidence.root,
                                   "identity=" + fingerprintText(evidence.rootIdentity)};
    // Sorts a copy, so references with distinct paths give the same fingerprint in whatever order
    // they arrive. An absent file at /p adds "ref=/p|absent|".
    std::vector<CleanupReference> references = evidence.references;
    sortByPath(references);
    for (const auto& reference : references) {
        lines.push_back("ref=" + reference.path + "|" +
                        (reference.identity ? fingerprintText(*reference.identity) : std::string("absent")) + "|" +
                        reference.digest.value_or(""));
    }
    return linesDigest(lines);
}

std::optional<LocalizedMessage> validate(const std::optional<CleanupRuleEvidence>& evidence, const CleanupUnit& unit,
                                         const std::optional<FileIdentity>& identity) {
    namespace messages = L::core::cleanupRule;
    if (!evidence) return messages::evidenceNotRecorded();
    // Comes before the fingerprint test, so evidence of another version is reported as such and
    // not as altered.
    if (evidence->version != CleanupRuleEvidence::currentVersion) return messages::evidenceOtherVersion();
    if (evidence->rule != unit.kind || evidence->root != unit.path) return messages::evidenceOtherRuleOrLocation();
    if (evidence->fingerprint != makeFingerprint(*evidence)) return messages::evidenceAltered();
    // Comparing the texts and not the structs lets a folder's size and modification time differ. A
    // missing identity refuses.
    if (!identity || fingerprintText(*identity) != fingerprintText(evidence->rootIdentity)) {
        return messages::evidenceOtherObject();
    }
    return std::nullopt;
}

}  // namespace qm::CleanupRules
