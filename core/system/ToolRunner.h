#pragma once

#include "core/system/ToolRunning.h"

namespace qm {

// The one place where the system starts another program. Holds no state: runs on one runner
// may overlap freely.
//
// The tool gets exactly three environment variables, PATH "/usr/bin:/bin:/usr/sbin:/sbin", HOME
// (the caller's, or "/" when it has none) and LANG "en_US.UTF-8"; standard input from /dev/null;
// no other inherited descriptor; default signal handling; the caller's working directory. Both
// outputs are drained together while the tool runs, so it never blocks on a full pipe. The
// time-out's SIGTERM is sent once, through a pidfd, so it can only reach this run's tool and never
// a process that took over the number after the tool ended. A tool that ignores SIGTERM keeps
// the run waiting, and so does a process the tool started that keeps its output open.
class ToolRunner final : public ToolRunning {
public:
    ToolResult run(const ToolPath& tool, const std::vector<std::string>& arguments, double timeout) override;
};

}  // namespace qm
