#pragma once

#include "core/model/Json.h"

namespace qm {

// How the user chooses what the Plugin Cleaner keeps: by checking the hosts they use, or plug-in
// by plug-in. Raw values "daw" and "manual".
enum class PluginChoiceMode { daw, manual };
QM_JSON_ENUM(PluginChoiceMode, daw, manual)

}  // namespace qm
