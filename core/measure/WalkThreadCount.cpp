/*
 * Decides how many threads a walk uses from the number asked for, the processors available to it
 * and, when nothing was asked, the kind of disk. choose gathers these facts and fitting turns them
 * into a count of at least 1.
 */
#include "core/measure/WalkThreadCount.h"

#include <sched.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

namespace qm::WalkThreadCount {
namespace {

std::size_t usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
    return std::max(std::thread::hardware_concurrency(), 1U);
}

}  // namespace

std::size_t fitting(std::optional<std::int64_t> asked, std::size_t processors, bool rotates,
                    std::optional<std::chrono::steady_clock::duration> latency) {
    // Clamped while still signed: -3 becomes 1, whereas converting it first would give a huge
    // unsigned number.
    std::size_t threads = asked ? static_cast<std::size_t>(std::clamp<std::int64_t>(*asked, 1, most)) : most;
    threads = std::min(threads, std::max<std::size_t>(processors, 1));
    // An unknown latency counts as a slow one, so the cap falls away only for a latency below
    // seekingLatency.
    if (!asked && rotates && (!latency || *latency >= seekingLatency)) threads = std::min(threads, mostOnRotatingDisk);
    return threads;
}

std::size_t choose(std::optional<std::int64_t> asked, std::int64_t device,
                   std::optional<std::chrono::steady_clock::duration> latency) {
    const std::size_t processors = usableProcessors();
    // The disk is looked up only where its cap could lower the count.
    const bool rotates = !asked && processors > mostOnRotatingDisk && isRotatingDisk(device);
    return fitting(asked, processors, rotates, latency);
}

bool isRotatingDisk(std::int64_t device) {
    const auto number = static_cast<dev_t>(device);
    const std::string block = "/sys/dev/block/" + std::to_string(major(number)) + ":" + std::to_string(minor(number));
    // A partition has no queue of its own; its parent folder is its disk's.
    for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
        std::ifstream flag(block + queue);
        char value = 0;
        if (flag.get(value)) return value == '1';
    }
    // With neither flag readable the disk counts as not rotating, so no cap applies.
    return false;
}

}  // namespace qm::WalkThreadCount
