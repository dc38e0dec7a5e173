#pragma once

#include <string>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"
#include "core/model/ProtectionCategory.h"

namespace qm {

// The protection engine's answer for one path: the rules that matched, with their reasons and
// categories in matching order.
struct ProtectionDecision {
    bool isProtected = false;
    std::vector<std::string> matchedRuleIDs{};
    std::vector<LocalizedMessage> reasons{};
    std::vector<ProtectionCategory> categories{};

    // The answer for a path that no rule matches.
    static const ProtectionDecision unprotected;

    bool operator==(const ProtectionDecision&) const = default;
};
inline const ProtectionDecision ProtectionDecision::unprotected{};
QM_JSON_RECORD(ProtectionDecision, isProtected, matchedRuleIDs, reasons, categories)

}  // namespace qm
