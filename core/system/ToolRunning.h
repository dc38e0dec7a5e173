#pragma once

#include <string>
#include <vector>

#include "core/system/ToolPath.h"
#include "core/system/ToolResult.h"

namespace qm {

// Runs external command-line tools; callers receive it so that tests can hand them a stand-in.
// Implementations may be called from several threads at once.
class ToolRunning {
public:
    virtual ~ToolRunning() = default;

    // Runs `tool` with `arguments` passed one by one as they are (no shell, no expansion), and
    // sends it SIGTERM once when `timeout` seconds pass (at least 0.1; not a number counts as
    // 0.1). Blocks until the tool has ended and both of its outputs are read to the end.
    // Throws ToolError when the tool is not installed or cannot be started; everything after a
    // successful start is in the result.
    virtual ToolResult run(const ToolPath& tool, const std::vector<std::string>& arguments, double timeout) = 0;
};

}  // namespace qm
