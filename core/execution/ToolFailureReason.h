#pragma once

#include <string_view>

#include "core/catalog/LocalizedMessage.h"
#include "core/system/ToolResult.h"

namespace qm {

// Why a removing tool's run failed: its error output, trimmed, when it wrote any; else that it
// ran out of time, or its exit status, so a failure always names its reason.
LocalizedMessage toolFailureReason(std::string_view tool, const ToolResult& result);

}  // namespace qm
