/*
 * Small steps shared by the execution engine: turning an exception into a message, naming the
 * first owner that is running, and judging a Docker object again at the moment of removal. They
 * touch no engine state and answer from their arguments alone, so an answer is as fresh as the
 * process list or labels the caller hands in.
 */
#include <algorithm>

#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/execution/DeletionPlanner.h"
#include "core/execution/ExecutionEngine.h"
#include "core/system/ProcessOwnerMatching.h"

namespace qm {

LocalizedMessage ExecutionEngine::errorMessage(const std::exception& error) {
    return LocalizedMessage::describing(error);
}

// Owner order picks the name: if the second and third owners both run, the second is reported, by
// its first matching process.
std::optional<std::string> ExecutionEngine::firstRunningOwner(const std::vector<ProcessOwner>& owners,
                                                              const std::vector<RunningProcess>& processes) {
    for (const auto& owner : owners) {
        const auto matching = running(owner, processes);
        if (!matching.empty()) return displayName(owner, matching.front());
    }
    return std::nullopt;
}

std::optional<LocalizedMessage> ExecutionEngine::dockerRecheck(const ProtectionEngine& protection,
                                                               const std::vector<std::string>& names,
                                                               const std::map<std::string, std::string>& labels) {
    const auto decision = protection.evaluateDockerResource(names, labels);
    if (decision.isProtected) {
        if (decision.reasons.empty()) return L::exec::reasonNowProtectedDefault();
        return DeletionPlanner::nowProtectedReason(decision.reasons.front());
    }
    // A name holding the compose word, in whatever letter case, needs at least one of the two
    // compose labels. With neither, ownership is unclear and the object is refused.
    const auto named = std::find_if(names.begin(), names.end(), [](const std::string& name) {
        return lowercased(name).find(composeProjectWord) != std::string::npos;
    });
    if (named == names.end()) return std::nullopt;
    if (labels.contains("com.docker.compose.project") || labels.contains("com.docker.compose.project.working_dir")) {
        return std::nullopt;
    }
    return L::exec::reasonDockerComposeOwnership();
}

}  // namespace qm
