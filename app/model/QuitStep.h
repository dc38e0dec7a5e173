#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/execution/AppQuitRequesting.h"
#include "core/model/ProcessOwner.h"
#include "core/model/Restriction.h"
#include "core/system/ProcessInspecting.h"
#include "core/system/RunningProcess.h"

// Asking the programs that hold items of a plan to quit before the plan is checked again. Runs on
// a worker: it reads the process table, waits for each requester's answer and sleeps between
// checks.
namespace qm::QuitStep {

// One owner of a plan item with the restrictions the item showed at review.
struct OwnerPair {
    ProcessOwner owner;
    std::vector<Restriction> restrictions;
};

// A running process that an owner matches and that the item's restrictions name.
struct BlockingProcess {
    ProcessOwner owner;
    RunningProcess process;
};

// At most this many checks, each after a wait of `checkInterval`, follow the requests.
inline constexpr int checks = 20;
inline constexpr std::chrono::milliseconds checkInterval{250};

// The blocking processes in the order of the pairs and, within a pair, by ascending pid. A process
// two pairs match is listed twice.
std::vector<BlockingProcess> blockingProcesses(const std::vector<RunningProcess>& processes,
                                               const std::vector<OwnerPair>& pairs);

// Asks each blocking process once, in order (none when `requester` is null), then checks until
// none blocks or the checks run out. Answers the names still blocking: the owner's name, else the
// process's, without repeats, in ascending order.
std::vector<std::string> askAndWait(const std::vector<OwnerPair>& pairs, const ProcessInspecting& processes,
                                    AppQuitRequesting* requester,
                                    const std::function<void(std::chrono::milliseconds)>& sleep);

}  // namespace qm::QuitStep
