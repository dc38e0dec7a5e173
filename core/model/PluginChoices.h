#pragma once

#include <set>

#include "core/model/DAWFamily.h"
#include "core/model/Json.h"
#include "core/model/PluginChoiceMode.h"

namespace qm {

// The user's host choices for the Plugin Cleaner, kept in the settings. The default value is the
// choice in force when the settings hold none.
struct PluginChoices {
    PluginChoiceMode mode = PluginChoiceMode::daw;
    std::set<DAWFamily> families;  // the families the user checked
    bool otherHost = false;        // a host the family list lacks, or not sure which hosts
    std::set<DAWFamily> declined;  // detected families the user unchecked

    bool operator==(const PluginChoices&) const = default;
};
QM_JSON_RECORD(PluginChoices, mode, families, otherHost, declined)

// All four keys are written; "declined" may be missing when read (nothing declined).
json::Value qmJsonEncode(const PluginChoices& choices, const json::Encoder& encoder);
PluginChoices qmJsonDecode(std::type_identity<PluginChoices>, const json::Value& json, json::Decoder& decoder);

}  // namespace qm
