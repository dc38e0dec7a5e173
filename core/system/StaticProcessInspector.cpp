/*
 * Answers the file-use question by looking up each given pid in a stored map of open paths.
 */
#include "core/system/StaticProcessInspector.h"

#include <algorithm>

#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"

namespace qm {

FileUse StaticProcessInspector::fileUse(std::string_view folder, const std::vector<RunningProcess>& processes) const {
    // Comes first: with nobody to ask about, the folder is unused even when open files are not
    // seen, and front() below needs an element.
    if (processes.empty()) return FileUse::unused();
    if (!seesOpenFiles_) {
        const auto& first = processes.front();
        return FileUse::unobservable(LocalizedMessage::verbatim(
            "which files " + first.name + " (pid " + std::to_string(first.pid) + ") has open cannot be read"));
    }
    const auto normalFolder = PathPolicy::normalized(folder).value_or(std::string(folder));
    for (const auto& process : processes) {
        const auto files = openFiles_.find(process.pid);
        // A pid without an entry counts as having no open files, not as unreadable.
        if (files == openFiles_.end()) continue;
        if (std::any_of(files->second.begin(), files->second.end(),
                        [&](const std::string& path) { return liesInside(path, normalFolder); })) {
            return FileUse::used(process.name, process.pid);
        }
    }
    return FileUse::unused();
}

}  // namespace qm
