#pragma once

#include <string>
#include <vector>

#include "core/model/Json.h"
#include "core/model/ProtectionRule.h"

namespace qm {

// A named, ordered list of protection rules.
struct ProtectionProfile {
    std::string name{};
    std::vector<ProtectionRule> rules{};

    bool operator==(const ProtectionProfile&) const = default;
};
QM_JSON_RECORD(ProtectionProfile, name, rules)

}  // namespace qm
