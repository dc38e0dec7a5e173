#pragma once

#include "core/system/ProcCalls.h"
#include "core/system/ProcessInspecting.h"

namespace qm {

// The running processes and their use of folders, read from the kernel's process table through
// `ProcCalls` (by default /proc). Kernel threads run no program and are never listed.
class SystemProcessInspector final : public ProcessInspecting {
public:
    explicit SystemProcessInspector(ProcCalls calls = ProcCalls::system()) : calls_(std::move(calls)) {}

    std::vector<RunningProcess> runningProcesses() const override { return snapshot().processes; }

    // Every process of the table with a positive pid. One whose executable path cannot be read
    // is listed with its short command name and makes the list partial; one that vanished while
    // it was read is left out; one whose status cannot be read is left out and counted as
    // unresolved. A table that cannot be read gives an empty, unavailable list.
    ProcessSnapshot snapshot() const override;

    // The processes of a snapshot whose executable lies inside the folder, read far more cheaply:
    // only each process's executable path, and the whole record only of those whose path lies
    // inside. Nothing when the table cannot be read.
    std::vector<RunningProcess> processesExecutableWithin(std::string_view folder) const override;
    // Each process's executable path alone, as processesExecutableWithin reads them; an empty
    // index when the table cannot be read, as that finds no process in any folder either.
    ExecutableIndex executables() const override;

    // Looks at each process in order, first its working directory, then its open descriptors,
    // and stops at the first answer: a path inside the folder gives `used`; a process whose
    // directory or descriptors cannot be read gives `unobservable` naming it; processes that
    // ended meanwhile and descriptors closed meanwhile are skipped. The folder and every path read
    // are normalised with "/System/Volumes/Data" folded away; paths that cannot be normalised (a
    // socket's or a pipe's) are ignored. A folder that cannot be normalised is unobservable.
    FileUse fileUse(std::string_view folder, const std::vector<RunningProcess>& processes) const override;

    // The one process as a snapshot would list it now; none when it would be left out.
    std::optional<RunningProcess> process(std::int32_t pid) const;

private:
    // The process as the snapshot lists it, or none when it leaves it out; counts in `unresolved`
    // a process whose status or executable path cannot be read.
    std::optional<RunningProcess> listed(std::int32_t pid, std::int64_t& unresolved) const;

    // The table's process ids above 0; none when it cannot be read.
    std::vector<std::int32_t> processIDs() const;
    std::vector<std::optional<std::string>> executablePaths(const std::vector<std::int32_t>& pids) const;

    ProcCalls calls_;
};

}  // namespace qm
