/*
 * Finds the running processes that hold plan items, asks them to quit and then polls until none is
 * left. Each check reads the process table afresh, so the names reflect processes that have ended
 * or started since the requests.
 */
#include "app/model/QuitStep.h"

#include <set>

#include "core/system/ProcessOwnerMatching.h"

namespace qm::QuitStep {

namespace {

std::vector<std::string> blockingNames(const std::vector<OwnerPair>& pairs, const ProcessInspecting& processes) {
    std::set<std::string> names;
    for (const BlockingProcess& blocking : blockingProcesses(processes.runningProcesses(), pairs)) {
        names.insert(displayName(blocking.owner, blocking.process));
    }
    return {names.begin(), names.end()};
}

}  // namespace

std::vector<BlockingProcess> blockingProcesses(const std::vector<RunningProcess>& processes,
                                               const std::vector<OwnerPair>& pairs) {
    std::vector<BlockingProcess> blocking;
    for (const OwnerPair& pair : pairs) {
        for (RunningProcess& process : running(pair.owner, processes)) {
            if (isShown(pair.owner, process, pair.restrictions)) blocking.push_back({pair.owner, std::move(process)});
        }
    }
    return blocking;
}

std::vector<std::string> askAndWait(const std::vector<OwnerPair>& pairs, const ProcessInspecting& processes,
                                    AppQuitRequesting* requester,
                                    const std::function<void(std::chrono::milliseconds)>& sleep) {
    std::set<std::int32_t> asked;
    if (requester != nullptr) {
        for (const BlockingProcess& blocking : blockingProcesses(processes.runningProcesses(), pairs)) {
            // A process that two pairs match is listed twice. Inserting its pid succeeds only the
            // first time, so it gets one request, under the owner of the earlier pair.
            if (asked.insert(blocking.process.pid).second) {
                requester->requestQuit(displayName(blocking.owner, blocking.process), blocking.process);
            }
        }
    }
    std::vector<std::string> names = blockingNames(pairs, processes);
    // `asked` stays empty without a requester or without matches. There is then nothing to wait
    // for, and the names found are returned without a sleep.
    for (int wait = 1; !names.empty() && !asked.empty(); ++wait) {
        sleep(checkInterval);
        if (wait == checks) break;
        names = blockingNames(pairs, processes);
    }
    return names;
}

}  // namespace qm::QuitStep
