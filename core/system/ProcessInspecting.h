#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/system/ExecutableIndex.h"
#include "core/system/FileUse.h"
#include "core/system/ProcessSnapshot.h"
#include "core/system/RunningProcess.h"

namespace qm {

// Which programs run and whether they use a folder. Every call reads the system afresh;
// implementations may be called from several threads at once.
class ProcessInspecting {
public:
    virtual ~ProcessInspecting() = default;

    virtual std::vector<RunningProcess> runningProcesses() const = 0;

    // The running processes with how complete the list is; by default the list counts as complete.
    virtual ProcessSnapshot snapshot() const;

    // Whether any of `processes` has its working directory or an open file inside `folder`; the
    // first answer found wins. By default open files cannot be seen: the first process gives an
    // unobservable answer ("... cannot be seen here"), an empty list gives unused.
    virtual FileUse fileUse(std::string_view folder, const std::vector<RunningProcess>& processes) const;

    // The running processes whose executable lies inside the folder (both normalised; a folder
    // that cannot be normalised holds none, and processes without a usable path are left out),
    // in the table's order. By default the running processes filtered; an inspector may read
    // less to answer it, as long as the answer stays that of a fresh list.
    virtual std::vector<RunningProcess> processesExecutableWithin(std::string_view folder) const;
    // One look at the executables of the running processes, for many folders at once: a folder
    // it finds none inside holds none for a fresh processesExecutableWithin of that moment either.
    // It may list more (processes that ended or are left out of a list); a folder it finds one
    // inside is to be asked about afresh. By default the running processes' executables.
    virtual ExecutableIndex executables() const;
    // The running processes whose name is one of `names`, compared lower-cased.
    std::vector<RunningProcess> processesNamed(const std::set<std::string>& names) const;
    // The running processes whose executable path contains `text`, ignoring case.
    std::vector<RunningProcess> processesExecutablePathContaining(std::string_view text) const;
};

}  // namespace qm
