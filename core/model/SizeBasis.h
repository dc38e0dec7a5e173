#pragma once

#include "core/model/Json.h"

namespace qm {

// How a size was obtained. Written as the case name.
enum class SizeBasis {
    measured,        // a complete walk counted the item
    reportedByTool,  // a command-line tool stated the size; nothing was counted
    partial,         // only part was counted; the true size is at least the stated one
    unavailable,     // no size could be obtained
};
QM_JSON_ENUM(SizeBasis, measured, reportedByTool, partial, unavailable)

}  // namespace qm
