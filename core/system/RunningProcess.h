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

    bool operator==(const RunningProcess&) const = default;
};
QM_JSON_RECORD(RunningProcess, pid, parentPID, uid, name, executablePath)

}  // namespace qm
