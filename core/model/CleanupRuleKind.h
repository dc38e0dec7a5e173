#pragma once

#include <optional>
#include <string_view>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/ContentRole.h"
#include "core/model/Json.h"

namespace qm {

// The four verified cleanup rules. The raw value is the rule's identifier ("HS1" to "HS4"), which
// evidence, fingerprints and reports write for it.
enum class CleanupRuleKind { nodeDownload, maestroDriverCache, firebaseEmulatorDownload, seleniumDownload };

[[maybe_unused]] constexpr auto qmJsonRawValues(std::type_identity<CleanupRuleKind>) {
    using Entry = json::RawValue<CleanupRuleKind>;
    return std::array{Entry{CleanupRuleKind::nodeDownload, "HS1"}, Entry{CleanupRuleKind::maestroDriverCache, "HS2"},
                      Entry{CleanupRuleKind::firebaseEmulatorDownload, "HS3"},
                      Entry{CleanupRuleKind::seleniumDownload, "HS4"}};
}

// The rule's identifier, "HS1" to "HS4".
inline std::string_view ruleID(CleanupRuleKind kind) { return json::rawValue(kind); }

// The kind a rule identifier names; none for any text but the four identifiers.
inline std::optional<CleanupRuleKind> cleanupRuleKindFromRuleID(std::string_view text) {
    return json::fromRawValue<CleanupRuleKind>(text);
}

// The role under which a unit's contents are inspected and later compared: build output for the
// Maestro driver caches, a dependency tree for the three kinds of download.
ContentRole contentRole(CleanupRuleKind kind);

// The rule's title ("Node.js downloads kept by nvm").
LocalizedMessage title(CleanupRuleKind kind);
// The same key with the whole English title in lower case, for use inside other sentences.
LocalizedMessage sentenceTitle(CleanupRuleKind kind);
// The rule folder relative to the home folder, without a leading "/" (".nvm/.cache").
std::string_view rootPath(CleanupRuleKind kind);

}  // namespace qm
