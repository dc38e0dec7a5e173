#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/system/ProcFiles.h"

namespace qm {

// The answer of one reading of the process table: the value, or the errno of the failure.
template <class T>
struct ProcAnswer {
    std::optional<T> value;
    int error = 0;

    static ProcAnswer failure(int error) { return ProcAnswer{std::nullopt, error}; }
};

// What the kernel keeps about a process apart from its paths.
struct ProcessStatus {
    std::int32_t parentPID = 0;
    std::uint32_t effectiveUID = 0;
    std::string shortName;  // the kernel's short command name
    bool isKernelThread = false;
    std::uint64_t startTime = 0;  // clock ticks after boot: with the pid, names this process alone

    bool operator==(const ProcessStatus&) const = default;
};

// The readings of the process table that SystemProcessInspector makes, as replaceable functions,
// so that tests can script a process that vanished or one whose open files cannot be read. The
// default reads /proc. In every answer ESRCH means that the process no longer exists (ended, or
// a zombie that holds nothing); `descriptorPath` gives EBADF for a descriptor closed meanwhile.
// Paths come as the kernel gives them, without the " (deleted)" mark of an unlinked file.
struct ProcCalls {
    // The ids of all processes (not threads), in the table's order; possibly with some that have
    // ended since, which every other reading then answers with ESRCH.
    std::function<ProcAnswer<std::vector<std::int32_t>>()> processIDs;
    std::function<ProcAnswer<ProcessStatus>(std::int32_t pid)> status;
    std::function<ProcAnswer<std::string>(std::int32_t pid)> executablePath;
    // The executable paths of `pids`, in their order, for matching processes by them: none for a
    // process that has ended, runs no program (a kernel thread) or whose path cannot be read,
    // without telling these apart, which spares a look at whether the process still exists. Each
    // answer is that of a read made after the call began. Empty: `executablePath` answers each.
    std::function<std::vector<std::optional<std::string>>(const std::vector<std::int32_t>& pids)>
        readableExecutablePaths;
    std::function<ProcAnswer<std::string>(std::int32_t pid)> workingDirectory;
    // The numbers of the process's open descriptors.
    std::function<ProcAnswer<std::vector<int>>(std::int32_t pid)> descriptors;
    // What the descriptor refers to: a path for files and folders, a text such as "socket:[12]"
    // for everything else.
    std::function<ProcAnswer<std::string>(std::int32_t pid, int descriptor)> descriptorPath;

    // The readings of /proc.
    static ProcCalls system();
};

// The fields of /proc/<pid>/stat as read now; ESRCH when the process has gone, EIO for a text
// that does not parse.
ProcAnswer<ProcFiles::Stat> readProcessStat(std::int32_t pid);

}  // namespace qm
