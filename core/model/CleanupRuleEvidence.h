#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/Hashing.h"
#include "core/base/Timestamp.h"
#include "core/model/CleanupReference.h"
#include "core/model/CleanupRuleKind.h"
#include "core/model/FileIdentity.h"
#include "core/model/Json.h"

namespace qm {

// What a verified cleanup rule recorded about one unit when it was assessed: the rule, the unit's
// root and identity, the items its checks relied on, the facts it established, when, and the
// fingerprint over the parts that matter. Removal checks it again; reading it back from JSON takes
// every field as it stands (the fingerprint is not recomputed).
struct CleanupRuleEvidence {
    CleanupRuleKind rule = CleanupRuleKind::nodeDownload;
    static constexpr std::int64_t currentVersion = 1;

    std::int64_t version = currentVersion;
    std::string root;
    FileIdentity rootIdentity;
    std::vector<CleanupReference> references;
    std::vector<std::string> facts;
    Timestamp assessedAt;
    std::string fingerprint;

    bool operator==(const CleanupRuleEvidence&) const = default;
};
QM_JSON_RECORD(CleanupRuleEvidence, rule, version, root, rootIdentity, references, facts, assessedAt, fingerprint)

}  // namespace qm
