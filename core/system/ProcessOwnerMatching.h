#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/ProcessOwner.h"
#include "core/model/Restriction.h"
#include "core/system/RunningProcess.h"

namespace qm {

// How a ProcessOwner recognises its running processes.

// Every test the owner sets must pass: a process name equal to one of `processNames` ignoring
// case; an executable path containing one of `pathFragments` ignoring case (a fragment without a
// leading "/" only matches at the start of a path component); a name containing `nameContains`
// with exact case; an executable inside `executableWithin` (both normalised); the effective user
// `userID`. An owner without names, fragments, `nameContains` or `executableWithin` matches
// nothing, whatever its user.
bool matches(const ProcessOwner& owner, const RunningProcess& process);

// The processes the owner matches, by ascending pid.
std::vector<RunningProcess> running(const ProcessOwner& owner, const std::vector<RunningProcess>& processes);

// The owner's name, or the process's when the owner has none.
std::string displayName(const ProcessOwner& owner, const RunningProcess& process);

// Whether the restrictions shown to the user speak of this process of the owner: never for an
// owner that blocks removal; otherwise when a running-process restriction carries the display
// name and the owner's action text (its pid is not compared).
bool isShown(const ProcessOwner& owner, const RunningProcess& process, const std::vector<Restriction>& restrictions);

// A folder that executables are tested against, normalised once for the many processes of a
// list: holds(path) is what `matches` answers for an owner with only `executableWithin`.
class ExecutableFolder {
public:
    explicit ExecutableFolder(std::string_view folder);
    bool holds(const std::optional<std::string>& executablePath) const;

private:
    std::optional<std::string> folder_;  // none when the folder cannot be normalised
};

// The owner that recognises processes only by an executable inside `folder`.
ProcessOwner ownerRunningFrom(std::string folder);

// The running process with the lowest pid whose executable lies inside the folder, if any.
std::optional<RunningProcess> processRunningFrom(std::string_view folder, const std::vector<RunningProcess>& processes);

}  // namespace qm
