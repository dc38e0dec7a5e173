/*
 * Turns the separate reads that `ProcCalls` offers into process records, process lists and an
 * answer about who uses a folder. `listed` builds the full record for the snapshot, the single
 * lookup and the folder search, so they agree on which processes are left out. The folder search
 * and the index start from ids and executable paths alone, two lists paired by position. Processes
 * may end between two reads, so where an error is examined, ESRCH means the process is gone and is
 * skipped, not reported as a failure.
 */
#include "core/system/SystemProcessInspector.h"

#include <cerrno>

#include "core/base/ErrnoDescription.h"
#include "core/base/NameText.h"
#include "core/base/Utf8Text.h"
#include "core/catalog/L.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"
#include "core/system/ProcessOwnerMatching.h"

namespace qm {
namespace {

// Both sides of a folder comparison need this form, or one place spelled in two ways would not
// match.
std::optional<std::string> comparable(std::string_view path) {
    auto normal = PathPolicy::normalized(path);
    if (!normal) return std::nullopt;
    return foldingDataVolume(std::move(*normal));
}

// `folder` must already have come from `comparable`; only `path` is converted here. A path without
// a normal form counts as outside.
bool readPathLiesInside(const std::string& path, const std::string& folder) {
    const auto normal = comparable(path);
    return normal && liesInside(*normal, folder);
}

RunningProcess runningProcess(std::int32_t pid, const ProcessStatus& status, std::optional<std::string> path) {
    RunningProcess process{pid, status.parentPID, status.effectiveUID, {}, std::move(path), status.startTime};
    // Reads the path back from the record because `path` has been moved from. "/usr/bin/python3"
    // gives "python3".
    process.name = process.executablePath ? std::string(lastPathComponent(*process.executablePath)) : std::string();
    if (process.name.empty()) process.name = utf8Repaired(status.shortName);
    return process;
}

// The answer one process gives, if it settles the question.
std::optional<FileUse> useBy(const RunningProcess& process, const std::string& folder, const ProcCalls& calls) {
    // This is an answer, not a skip: it ends the search in `fileUse`, so later processes are not
    // looked at.
    const auto unreadable = [&] {
        return FileUse::unobservable(L::core::system::processOpenFilesUnreadable(process.name, process.pid));
    };
    const auto directory = calls.workingDirectory(process.pid);
    if (!directory.value) {
        if (directory.error == ESRCH) return std::nullopt;
        return unreadable();
    }
    if (!directory.value->empty() && readPathLiesInside(*directory.value, folder)) {
        return FileUse::used(process.name, process.pid);
    }
    const auto descriptors = calls.descriptors(process.pid);
    if (!descriptors.value) {
        if (descriptors.error == ESRCH) return std::nullopt;
        return unreadable();
    }
    // The list of descriptors may be out of date by now, so each one can fail on its own.
    for (const int descriptor : *descriptors.value) {
        const auto path = calls.descriptorPath(process.pid, descriptor);
        if (path.value) {
            if (readPathLiesInside(*path.value, folder)) return FileUse::used(process.name, process.pid);
        } else if (path.error == ESRCH) {
            return std::nullopt;
        } else if (path.error != EBADF && path.error != ENOTSUP) {
            return unreadable();
        }
    }
    return std::nullopt;
}

}  // namespace

// Adds to `unresolved` without resetting it, at most once per call. A process can be both counted
// and returned, namely when only its path is unreadable.
std::optional<RunningProcess> SystemProcessInspector::listed(std::int32_t pid, std::int64_t& unresolved) const {
    const auto status = calls_.status(pid);
    if (!status.value) {
        if (status.error != ESRCH) ++unresolved;
        return std::nullopt;
    }
    // Tested before the path is read, so that a kernel thread cannot count as unresolved.
    if (status.value->isKernelThread) return std::nullopt;
    const auto path = calls_.executablePath(pid);
    // Must come before the count below, or a process that just ended would make the list partial.
    if (!path.value && path.error == ESRCH) return std::nullopt;
    if (!path.value) ++unresolved;
    return runningProcess(pid, *status.value, path.value ? std::optional(utf8Repaired(*path.value)) : std::nullopt);
}

// The count is dropped, so a caller cannot tell an ended process from one whose status is
// unreadable.
std::optional<RunningProcess> SystemProcessInspector::process(std::int32_t pid) const {
    std::int64_t unresolved = 0;
    return listed(pid, unresolved);
}

ProcessSnapshot SystemProcessInspector::snapshot() const {
    const auto ids = calls_.processIDs();
    if (!ids.value) {
        return {{},
                ProcessObservation::unavailable(L::core::system::processListUnreadable(errnoDescription(ids.error)))};
    }
    ProcessSnapshot snapshot;
    std::int64_t unresolved = 0;
    for (const auto pid : *ids.value) {
        if (pid <= 0) continue;
        if (auto process = listed(pid, unresolved)) snapshot.processes.push_back(std::move(*process));
    }
    // One unreadable status and two unreadable paths give partial(3), although two of those three
    // processes are in the list.
    snapshot.observation = unresolved == 0 ? ProcessObservation::complete() : ProcessObservation::partial(unresolved);
    return snapshot;
}

std::vector<std::int32_t> SystemProcessInspector::processIDs() const {
    const auto ids = calls_.processIDs();
    std::vector<std::int32_t> pids;
    if (!ids.value) return pids;
    for (const auto pid : *ids.value) {
        if (pid > 0) pids.push_back(pid);
    }
    return pids;
}

// Only a readable executable path can lie inside a folder: kernel threads, ended processes and
// other users' processes have none, and the snapshot would list them without one.
std::vector<std::optional<std::string>> SystemProcessInspector::executablePaths(
    const std::vector<std::int32_t>& pids) const {
    // Callers look up a path by its pid's position, so either way needs one entry per pid, in the
    // same order, with an empty optional for a missing path.
    if (calls_.readableExecutablePaths) return calls_.readableExecutablePaths(pids);
    std::vector<std::optional<std::string>> paths;
    for (const auto pid : pids) paths.push_back(calls_.executablePath(pid).value);
    return paths;
}

std::vector<RunningProcess> SystemProcessInspector::processesExecutableWithin(std::string_view folder) const {
    const auto owner = ownerRunningFrom(std::string(folder));
    const ExecutableFolder within(folder);
    const auto pids = processIDs();
    const auto paths = executablePaths(pids);
    // The rest of the record is read only for a process that may match.
    std::vector<RunningProcess> found;
    std::int64_t unresolved = 0;
    for (std::size_t index = 0; index < pids.size(); ++index) {
        const auto pid = pids[index];
        const auto& path = paths[index];
        if (!path || !within.holds(utf8Repaired(*path))) continue;
        // Reads the process afresh, as it may have ended since its path was read; the owner is
        // matched against this new record.
        auto process = listed(pid, unresolved);
        if (process && matches(owner, *process)) found.push_back(std::move(*process));
    }
    return found;
}

ExecutableIndex SystemProcessInspector::executables() const {
    const auto pids = processIDs();
    const auto paths = executablePaths(pids);
    std::vector<RunningProcess> processes;
    for (std::size_t index = 0; index < pids.size(); ++index) {
        // Only the pid and path are real here; the zeros and the empty name are fillers.
        if (paths[index]) processes.push_back(RunningProcess{pids[index], 0, 0, {}, utf8Repaired(*paths[index]), 0});
    }
    return ExecutableIndex(processes);
}

FileUse SystemProcessInspector::fileUse(std::string_view folder, const std::vector<RunningProcess>& processes) const {
    const auto normalFolder = comparable(folder);
    if (!normalFolder) return FileUse::unobservable(L::core::system::processInvalidFolderPath());
    for (const auto& process : processes) {
        // Order decides: if the first process is unreadable and the second uses the folder, the
        // answer is unobservable and names the first.
        if (auto answer = useBy(process, *normalFolder, calls_)) return std::move(*answer);
    }
    return FileUse::unused();
}

}  // namespace qm
