/*
 * Picks the start time out of a process's stat record, none without a record.
 */
#include "helper/ProcessStartTime.h"

#include "core/system/ProcCalls.h"

namespace qm {

std::optional<std::uint64_t> processStartTime(pid_t pid) {
    const auto stat = readProcessStat(pid);
    if (!stat.value) return std::nullopt;
    return stat.value->startTime;
}

}  // namespace qm
