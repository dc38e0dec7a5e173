/*
 * Writes and reads the JSON form of a protection rule: encoding runs through the shared field
 * list, while decoding names each key itself because three of them may be absent.
 */
#include "core/model/ProtectionRule.h"

namespace qm {

json::Value qmJsonEncode(const ProtectionRule& rule, const json::Encoder& encoder) {
    json::Value object = json::Value::object();
    json::encodeFields(object, rule, encoder);
    return object;
}

ProtectionRule qmJsonDecode(std::type_identity<ProtectionRule>, const json::Value& json, json::Decoder& decoder) {
    if (!json.is_object()) json::detail::mismatch(decoder, "a keyed object", json);
    ProtectionRule rule;
    rule.id = json::readField<std::string>(json, "id", decoder);
    rule.category = json::readField<ProtectionCategory>(json, "category", decoder);
    rule.matcher = json::readField<ProtectionMatcher>(json, "matcher", decoder);
    rule.reason = json::readField<LocalizedMessage>(json, "reason", decoder);
    // These fallbacks repeat the member initialisers in ProtectionRule, so both places must change
    // together; otherwise a rule read without the key would differ from a default-constructed one.
    rule.isUserDefined = json::readOptionalField<bool>(json, "isUserDefined", decoder).value_or(false);
    rule.isEnabled = json::readOptionalField<bool>(json, "isEnabled", decoder).value_or(true);
    rule.context = json::readOptionalField<RuleContext>(json, "context", decoder).value_or(RuleContext::everywhere);
    return rule;
}

}  // namespace qm
