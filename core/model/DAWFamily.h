#pragma once

#include "core/model/Json.h"

namespace qm {

// The music host families, in their fixed order (also the order in which they compare). The raw
// value, the case name, is the family's identifier and its JSON form.
enum class DAWFamily { abletonLive, cubaseNuendo, bitwigStudio, flStudio, logicPro, reaper, proTools, fenderStudioPro };
QM_JSON_ENUM(DAWFamily, abletonLive, cubaseNuendo, bitwigStudio, flStudio, logicPro, reaper, proTools, fenderStudioPro)

}  // namespace qm
