/*
 * Decides which running processes belong to a ProcessOwner and whether a shown restriction already
 * speaks of one. matches holds the rule for a single process, and running applies it to a list and
 * sorts the result. processRunningFrom goes the same way with an owner from ownerRunningFrom that
 * sets only the folder. Folder tests end in ExecutableFolder, so paths are compared in normal
 * form.
 */
#include "core/system/ProcessOwnerMatching.h"

#include <algorithm>

#include "core/base/UnicodeText.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"

namespace qm {
namespace {

bool hasNameAmong(const RunningProcess& process, const std::vector<std::string>& names) {
    const auto name = lowercased(process.name);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& candidate) { return lowercased(candidate) == name; });
}

bool pathContainsAnyFragment(const std::string& path, const std::vector<std::string>& fragments) {
    const auto lowerPath = lowercased(path);
    return std::any_of(fragments.begin(), fragments.end(), [&](const std::string& fragment) {
        // The added "/" ties the fragment to the start of a component: "Foo" becomes "/foo", found
        // in "/opt/foobar" but not in "/opt/myfoo".
        const auto needle = lowercased(fragment.starts_with('/') ? fragment : "/" + fragment);
        return lowerPath.find(needle) != std::string::npos;
    });
}

}  // namespace

ExecutableFolder::ExecutableFolder(std::string_view folder) : folder_(PathPolicy::normalized(folder)) {}

bool ExecutableFolder::holds(const std::optional<std::string>& executablePath) const {
    // A folder without a normal form holds nothing, so an owner restricted to it matches no
    // process instead of losing the restriction.
    if (!executablePath || !folder_) return false;
    // A path in normal form is its own normalisation: no copy is made of it.
    if (PathPolicy::isNormal(*executablePath)) return liesInside(*executablePath, *folder_);
    // A path that cannot be normalised counts as outside the folder.
    const auto path = PathPolicy::normalized(*executablePath);
    return path && liesInside(*path, *folder_);
}

bool matches(const ProcessOwner& owner, const RunningProcess& process) {
    if (!owner.processNames.empty() && !hasNameAmong(process, owner.processNames)) return false;
    if (!owner.pathFragments.empty() &&
        !(process.executablePath && pathContainsAnyFragment(*process.executablePath, owner.pathFragments))) {
        return false;
    }
    // The two tests above pass when their lists are empty, so without this stop an owner that sets
    // only userID would match every process of that user.
    if (owner.processNames.empty() && owner.pathFragments.empty() && !owner.nameContains && !owner.executableWithin) {
        return false;
    }
    if (owner.nameContains && process.name.find(*owner.nameContains) == std::string::npos) return false;
    // This comes after the name and fragment tests, so paths are normalised only for processes
    // that passed them. The folder itself is normalised anew on each call; for one folder and a
    // long list, a single ExecutableFolder spares that.
    if (owner.executableWithin && !ExecutableFolder(*owner.executableWithin).holds(process.executablePath)) {
        return false;
    }
    // The user only narrows a match made above; an owner without userID accepts the processes of
    // any user.
    return !owner.userID || process.uid == *owner.userID;
}

std::vector<RunningProcess> running(const ProcessOwner& owner, const std::vector<RunningProcess>& processes) {
    std::vector<RunningProcess> result;
    std::copy_if(processes.begin(), processes.end(), std::back_inserter(result),
                 [&](const RunningProcess& process) { return matches(owner, process); });
    // processRunningFrom relies on this order to find the lowest pid at the front: matches with
    // pids 40 and 7 come out as 7, 40.
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return result;
}

std::string displayName(const ProcessOwner& owner, const RunningProcess& process) {
    return owner.name.value_or(process.name);
}

bool isShown(const ProcessOwner& owner, const RunningProcess& process, const std::vector<Restriction>& restrictions) {
    if (owner.blocksRemoval) return false;
    const auto name = displayName(owner, process);
    return std::any_of(restrictions.begin(), restrictions.end(), [&](const Restriction& restriction) {
        // Restrictions of other kinds give null here and are passed over. The action is compared
        // by its English text, so the language chosen for display has no effect on the result.
        const auto* running = std::get_if<Restriction::RunningProcess>(&restriction.value);
        return running && running->name == name && running->action.english == owner.action.english;
    });
}

ProcessOwner ownerRunningFrom(std::string folder) {
    ProcessOwner owner;
    owner.executableWithin = std::move(folder);
    return owner;
}

std::optional<RunningProcess> processRunningFrom(std::string_view folder,
                                                 const std::vector<RunningProcess>& processes) {
    auto found = running(ownerRunningFrom(std::string(folder)), processes);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

}  // namespace qm
