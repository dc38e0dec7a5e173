#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/system/RunningProcess.h"

namespace qm {

// The executable paths of a list of processes, normalised and sorted once, so that the processes
// running from inside a folder are found by a search instead of a pass over every process. Gives
// the same processes as matching each with an owner whose only test is `executableWithin`.
class ExecutableIndex {
public:
    ExecutableIndex() = default;
    explicit ExecutableIndex(const std::vector<RunningProcess>& processes);

    // The places in the list, ascending, of the processes whose executable lies inside the folder
    // (both normalised; a folder that does not normalise holds none, and "/" holds every process
    // with a normalisable path).
    std::vector<std::size_t> within(std::string_view folder) const;

private:
    // Each normalisable executable path with the place of its process, sorted by path.
    std::vector<std::pair<std::string, std::size_t>> sorted_;
};

}  // namespace qm
