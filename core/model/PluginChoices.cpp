/*
 * Reads and writes the plug-in choices by hand-written functions, so that an object without
 * "declined" still decodes.
 */
#include "core/model/PluginChoices.h"

namespace qm {

json::Value qmJsonEncode(const PluginChoices& choices, const json::Encoder& encoder) {
    json::Value object = json::Value::object();
    // No key is named here, whereas decoding lists each one: a field added to the struct needs its
    // own line there, or it keeps its default after reading.
    json::encodeFields(object, choices, encoder);
    return object;
}

PluginChoices qmJsonDecode(std::type_identity<PluginChoices>, const json::Value& json, json::Decoder& decoder) {
    if (!json.is_object()) json::detail::mismatch(decoder, "a keyed object", json);
    PluginChoices choices;
    choices.mode = json::readField<PluginChoiceMode>(json, "mode", decoder);
    choices.families = json::readField<std::set<DAWFamily>>(json, "families", decoder);
    choices.otherHost = json::readField<bool>(json, "otherHost", decoder);
    choices.declined =
        json::readOptionalField<std::set<DAWFamily>>(json, "declined", decoder).value_or(std::set<DAWFamily>{});
    return choices;
}

}  // namespace qm
