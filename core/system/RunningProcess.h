#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/model/Json.h"

namespace qm {

// One running process as the process table showed it at one moment.
struct RunningProcess {
    std::int32_t pid = 0;
    std::int32_t parentPID = 0;
    // The effective user id.
    std::uint32_t uid = 0;
    // The last component of the executable path; the kernel's short command name when the path
    // is unknown or ends in an empty component.
    std::string name;
    // Absent when it could not be read (processes of other users, for one).
    std::optional<std::string> executablePath;
    // Clock ticks after boot (field 22 of /proc/<pid>/stat); 0 when unknown. A pid is reused once
    // its process ends, so asking a process to quit checks this too.
    std::uint64_t startTime = 0;

    bool operator==(const RunningProcess&) const = default;
};
QM_JSON_RECORD(RunningProcess, pid, parentPID, uid, name, executablePath, startTime)

}  // namespace qm
