/*
 * Looks up the text for an error number; unknown codes yield their number.
 */
#include "core/base/ErrnoDescription.h"

#include <cstring>

namespace qm {

std::string errnoDescription(int code) {
    if (const char* text = strerrordesc_np(code)) return text;
    return "Unknown error " + std::to_string(code);
}

}  // namespace qm
