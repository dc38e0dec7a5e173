/*
 * Answers questions about running programs on top of the one virtual call runningProcesses(), for
 * inspectors that do not override them. Each list query makes that call once and filters the
 * result, keeping no state between calls. Folder queries go through the ProcessOwner rules, while
 * names and path texts are compared lower-cased here.
 */
#include "core/system/ProcessInspecting.h"

#include <algorithm>

#include "core/base/UnicodeText.h"
#include "core/system/ProcessOwnerMatching.h"

namespace qm {
namespace {

template <class Predicate>
std::vector<RunningProcess> filtered(std::vector<RunningProcess> processes, Predicate keep) {
    // The predicate says what stays, hence the negation; survivors keep their order.
    std::erase_if(processes, [&](const RunningProcess& process) { return !keep(process); });
    return processes;
}

}  // namespace

ProcessSnapshot ProcessInspecting::snapshot() const {
    return ProcessSnapshot{runningProcesses(), ProcessObservation::complete()};
}

FileUse ProcessInspecting::fileUse(std::string_view, const std::vector<RunningProcess>& processes) const {
    // With no process to ask about, unused is certain; otherwise the answer names the first one,
    // whatever the folder.
    if (processes.empty()) return FileUse::unused();
    const auto& first = processes.front();
    return FileUse::unobservable(LocalizedMessage::verbatim(
        "which files " + first.name + " (pid " + std::to_string(first.pid) + ") has open cannot be seen here"));
}

std::vector<RunningProcess> ProcessInspecting::processesExecutableWithin(std::string_view folder) const {
    const auto owner = ownerRunningFrom(std::string(folder));
    return filtered(runningProcesses(), [&](const RunningProcess& process) { return matches(owner, process); });
}

ExecutableIndex ProcessInspecting::executables() const { return ExecutableIndex(runningProcesses()); }

std::vector<RunningProcess> ProcessInspecting::processesNamed(const std::set<std::string>& names) const {
    // Lowering the names once leaves one lookup per process; "Foo" and "foo" become one entry.
    std::set<std::string> wanted;
    for (const auto& name : names) wanted.insert(lowercased(name));
    return filtered(runningProcesses(),
                    [&](const RunningProcess& process) { return wanted.contains(lowercased(process.name)); });
}

std::vector<RunningProcess> ProcessInspecting::processesExecutablePathContaining(std::string_view text) const {
    const auto needle = lowercased(text);
    return filtered(runningProcesses(), [&](const RunningProcess& process) {
        // A process without a path never matches; an empty text matches every path.
        return process.executablePath && lowercased(*process.executablePath).find(needle) != std::string::npos;
    });
}

}  // namespace qm
