#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/system/ProcCalls.h"

namespace qm {

// The ids of the processes in /proc, listed again only when a task was made since the last
// listing (the kernel's count of tasks made since boot moved): without a new task no new process
// can appear, so the last listing still holds every process there is, besides some that may have
// ended since, which every reader of a process then finds gone. Listing /proc costs far more than
// reading the count. Safe to use from several threads.
class ProcessListing {
public:
    using Count = std::function<std::optional<std::uint64_t>()>;
    using List = std::function<ProcAnswer<std::vector<std::int32_t>>()>;

    // `count` reads the kernel's count of tasks made (none when it cannot), `list` lists /proc.
    ProcessListing(Count count, List list) : count_(std::move(count)), list_(std::move(list)) {}

    // The ids as a listing made after this call began would give them, or a superset of them
    // that adds only ended processes. Lists every time the count cannot be read.
    ProcAnswer<std::vector<std::int32_t>> ids();

private:
    Count count_;
    List list_;
    std::mutex mutex_;
    std::optional<std::uint64_t> listedAt_;  // the count read before the last listing
    std::vector<std::int32_t> listed_;
};

}  // namespace qm
