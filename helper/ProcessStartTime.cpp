#include "helper/ProcessStartTime.h"

#include <fstream>
#include <sstream>
#include <string>

#include "core/system/ProcFiles.h"

namespace qm {

std::optional<std::uint64_t> processStartTime(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::ostringstream text;
    if (!(text << file.rdbuf())) return std::nullopt;
    const auto stat = ProcFiles::readStat(text.str());
    if (!stat) return std::nullopt;
    return stat->startTime;
}

}  // namespace qm
