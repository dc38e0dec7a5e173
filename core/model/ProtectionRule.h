#pragma once

#include <string>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"
#include "core/model/ProtectionCategory.h"
#include "core/model/ProtectionMatcher.h"
#include "core/model/RuleContext.h"

namespace qm {

// One rule of a protection profile, identified by `id`. A disabled rule stays in its profile but
// protects nothing. All seven keys are written; a missing (or null) "isUserDefined", "isEnabled"
// or "context" reads as false, true and everywhere.
struct ProtectionRule {
    std::string id{};
    ProtectionCategory category = ProtectionCategory::musicProduction;
    ProtectionMatcher matcher{};
    LocalizedMessage reason{};
    bool isUserDefined = false;
    bool isEnabled = true;
    RuleContext context = RuleContext::everywhere;

    bool operator==(const ProtectionRule&) const = default;
};
QM_JSON_RECORD(ProtectionRule, id, category, matcher, reason, isUserDefined, isEnabled, context)

json::Value qmJsonEncode(const ProtectionRule& rule, const json::Encoder& encoder);
ProtectionRule qmJsonDecode(std::type_identity<ProtectionRule>, const json::Value& json, json::Decoder& decoder);

}  // namespace qm
