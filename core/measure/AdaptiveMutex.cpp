/*
 * Turns a relative timeout into an absolute deadline on the monotonic clock for the wait.
 */
#include "core/measure/AdaptiveMutex.h"

#include <time.h>

#include <algorithm>

namespace qm {

void AdaptiveMutex::Condition::waitFor(std::unique_lock<AdaptiveMutex>& lock, std::chrono::nanoseconds timeout) {
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    // A negative timeout counts as zero; 900 ms plus 300 ms carries one second, leaving 200 ms.
    const auto nanoseconds = static_cast<long long>(until.tv_nsec) + std::max<long long>(timeout.count(), 0);
    until.tv_sec += static_cast<time_t>(nanoseconds / 1'000'000'000);
    until.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
    ::pthread_cond_clockwait(&condition_, &lock.mutex()->mutex_, CLOCK_MONOTONIC, &until);
}

}  // namespace qm
