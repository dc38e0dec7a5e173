#pragma once

#include <cstdint>

#include "core/model/Json.h"

namespace qm {

// How sure one line of evidence is. The cases are declared low to high, so the comparison
// operators order them by certainty, not by the text of their raw values.
enum class Confidence : std::uint8_t { low, medium, high };
QM_JSON_ENUM(Confidence, low, medium, high)

}  // namespace qm
