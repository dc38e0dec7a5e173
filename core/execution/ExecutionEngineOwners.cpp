/*
 * Decides whether the processes using an item allow its removal, and asks owners to quit where
 * that is permitted. checkOwners takes one process look, lets ownerRefusal apply the refusals that
 * quitting cannot lift, and passes the remaining running owners to quitOwners. An empty optional
 * means the removal may go on, and a message means the item is refused.
 */
#include "core/catalog/L.h"
#include "core/execution/ExecutionEngine.h"
#include "core/system/ProcessOwnerMatching.h"

namespace qm {

namespace {

std::vector<ProcessOwner> nonBlocking(const std::vector<ProcessOwner>& owners) {
    std::vector<ProcessOwner> result;
    for (const auto& owner : owners) {
        if (!owner.blocksRemoval) result.push_back(owner);
    }
    return result;
}

}  // namespace

// With no owners and no need for the whole table, the scan covers just executables inside the
// path. That narrow look is marked complete, so ownerRefusal does not treat it as an unavailable
// process list.
ProcessSnapshot ExecutionEngine::processLook(const std::vector<ProcessOwner>& owners, const std::string& path,
                                             bool needsWholeTable) const {
    if (!owners.empty() || needsWholeTable) return services_.processes->snapshot();
    return {services_.processes->processesExecutableWithin(path), ProcessObservation::complete()};
}

std::optional<LocalizedMessage> ExecutionEngine::ownerRefusal(const std::vector<ProcessOwner>& owners,
                                                              const ProcessSnapshot& snapshot, const std::string& path,
                                                              bool isRuleUnit) const {
    // An unavailable process list refuses a rule unit outright. Other items are still checked
    // against whatever processes the snapshot holds.
    if (const auto* unavailable = std::get_if<ProcessObservation::Unavailable>(&snapshot.observation.value)) {
        if (isRuleUnit) return L::exec::reasonProcessListUnavailable(unavailable->message);
    }
    if (const auto process = processRunningFrom(path, snapshot.processes)) {
        return L::exec::reasonRunningFromInside(process->name, process->pid);
    }
    for (const auto& owner : owners) {
        if (!owner.blocksRemoval) continue;
        const auto matching = running(owner, snapshot.processes);
        if (!matching.empty()) {
            return L::exec::reasonBlockingOwnerRunning(displayName(owner, matching.front()), matching.front().pid,
                                                       owner.action);
        }
    }
    return std::nullopt;
}

std::optional<LocalizedMessage> ExecutionEngine::checkOwners(const std::vector<ProcessOwner>& owners,
                                                             const std::vector<Restriction>& softRestrictions,
                                                             const std::string& path, const ExecutionOptions& options,
                                                             bool allowQuit, bool isRuleUnit) const {
    const auto snapshot = processLook(owners, path, isRuleUnit);
    if (auto reason = ownerRefusal(owners, snapshot, path, isRuleUnit)) return reason;
    // Blocking owners found running were already refused above, so the ones left to consider are
    // those that may be asked to quit.
    const auto quitting = nonBlocking(owners);
    const auto name = firstRunningOwner(quitting, snapshot.processes);
    if (!name) return std::nullopt;
    if (!allowQuit || !options.quitRequester) return L::exec::reasonOwnerRunningNow(*name);
    return quitOwners(quitting, snapshot.processes, softRestrictions, options);
}

// Asks the running owners known from the review to quit, one at a time, and waits for them within
// the grace time; an owner that started after the review is not asked and refuses the item.
std::optional<LocalizedMessage> ExecutionEngine::quitOwners(const std::vector<ProcessOwner>& owners,
                                                            const std::vector<RunningProcess>& processes,
                                                            const std::vector<Restriction>& softRestrictions,
                                                            const ExecutionOptions& options) const {
    // This pass finishes for all owners before the first request goes out, so a refusal here
    // leaves every application running.
    for (const auto& owner : owners) {
        for (const auto& process : running(owner, processes)) {
            if (!isShown(owner, process, softRestrictions)) {
                return L::exec::reasonOwnerStartedAfterReview(displayName(owner, process));
            }
        }
    }
    bool anyEnded = false;
    for (const auto& owner : owners) {
        for (const auto& process : running(owner, processes)) {
            // The request stands left of the || on purpose: the other way round, the first true
            // answer would short-circuit the requests to the remaining processes.
            anyEnded = options.quitRequester->requestQuit(displayName(owner, process), process) || anyEnded;
        }
    }
    // When no request returned true the grace is zero, so the loop below looks once and refuses at
    // once if an owner still runs.
    const auto grace = std::chrono::duration_cast<Timestamp::duration>(
        std::chrono::duration<double>(anyEnded ? options.quitGrace : 0.0));
    const auto deadline = services_.clock() + grace;
    while (true) {
        // Each round reads a new process list, and reads it before testing the deadline, so an
        // owner that quit during the last sleep still counts as gone.
        const auto name = firstRunningOwner(owners, services_.processes->runningProcesses());
        if (!name) return std::nullopt;
        if (services_.clock() >= deadline) return L::exec::reasonOwnerStillRunning(*name);
        services_.sleep(ownerPollInterval);
    }
}

}  // namespace qm
