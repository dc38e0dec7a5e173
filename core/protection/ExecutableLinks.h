#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/base/FileDescriptor.h"

namespace qm {

// The executable paths of running processes, read through their /proc/<pid>/exe links kept open
// from one read to the next, so that a read of a process seen before costs the kernel no path
// lookup. Every read still asks the kernel for the path as it is now: a process that ran another
// program, or whose program file was renamed, shows its new path. A kept link answers only for
// the process it was opened on; once that process is gone, its pid is read afresh by path, so a
// pid taken over by a new process gives the new process's path. Safe to use from several threads.
class ExecutableLinks {
public:
    // Keeps at most `mostKept` links open; when full, all are closed and kept anew, so links of
    // processes that ended and were not read again do not pile up.
    explicit ExecutableLinks(std::size_t mostKept = defaultMostKept());

    // The executable path of process `pid`: none when it has ended, runs no program (a kernel
    // thread) or its path cannot be read.
    std::optional<std::string> read(std::int32_t pid);

    // A quarter of the process's descriptor limit, at most 1024: the links never starve the walks
    // and removals of descriptors.
    static std::size_t defaultMostKept();

private:
    std::mutex mutex_;
    std::unordered_map<std::int32_t, FileDescriptor> links_;
    const std::size_t mostKept_;
};

}  // namespace qm
