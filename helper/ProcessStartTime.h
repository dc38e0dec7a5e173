#pragma once
#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace qm {

// When the process started, in clock ticks after boot (field 22 of /proc/<pid>/stat): with the
// pid, what tells a process apart from a later one given the same number. None when unreadable.
std::optional<std::uint64_t> processStartTime(pid_t pid);

}  // namespace qm
