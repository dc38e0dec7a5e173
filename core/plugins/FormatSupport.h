#pragma once

#include "core/model/Json.h"

namespace qm {

// How a host family treats a plug-in format: documented to load it, loads it only under the
// condition a note names, documented not to load it, or nothing documented.
enum class FormatSupport { supported, conditional, unsupported, unknown };
QM_JSON_ENUM(FormatSupport, supported, conditional, unsupported, unknown)

}  // namespace qm
