#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// What one run of an external tool gave: how it ended, everything it wrote, how long it took and
// whether the time-out fired. A tool that runs and fails is an ordinary result.
struct ToolResult {
    // The exit status, or the number of the signal that ended the tool.
    std::int32_t exitCode = 0;
    // Everything the tool wrote to standard output and standard error, in order ("_" because
    // the C library claims both plain names as macros).
    std::vector<std::uint8_t> stdout_;
    std::vector<std::uint8_t> stderr_;
    // Seconds from just after the executable check to the assembly of the result.
    double duration = 0;
    // True when the time-out fired and the tool was sent SIGTERM.
    bool timedOut = false;

    // Exit code 0 without a time-out.
    bool succeeded() const { return exitCode == 0 && !timedOut; }
    // The outputs as UTF-8 text, every ill-formed sequence replaced by U+FFFD.
    std::string stdoutText() const;
    std::string stderrText() const;

    bool operator==(const ToolResult&) const = default;
};

}  // namespace qm
