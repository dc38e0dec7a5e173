/*
 * Decodes the captured bytes anew at each call, leaving the raw output unchanged.
 */
#include "core/system/ToolResult.h"

#include "core/base/Utf8Text.h"

namespace qm {

std::string ToolResult::stdoutText() const { return utf8Repaired(stdout_); }

std::string ToolResult::stderrText() const { return utf8Repaired(stderr_); }

}  // namespace qm
