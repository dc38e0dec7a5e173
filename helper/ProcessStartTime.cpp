#include "helper/ProcessStartTime.h"

#include <fstream>
#include <sstream>
#include <string>

namespace qm {

std::optional<std::uint64_t> processStartTime(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) return std::nullopt;
    // The name in parentheses may hold blanks and ")"; the fields after the last ")" are plain.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // The fields after the name begin with field 3, so field 22 is the 20th: skip 19.
    for (int index = 0; index < 19; ++index) {
        if (!(fields >> field)) return std::nullopt;
    }
    std::uint64_t ticks = 0;
    if (!(fields >> ticks)) return std::nullopt;
    return ticks;
}

}  // namespace qm
