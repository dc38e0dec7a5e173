#pragma once

#include "core/model/Json.h"

namespace qm {

// Whether a plug-in folder lies inside the user's home (`user`) or belongs to the whole machine.
enum class PluginRootScope { user, system };
QM_JSON_ENUM(PluginRootScope, user, system)

}  // namespace qm
