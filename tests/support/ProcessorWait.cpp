/*
 * Measures wall time less the time threads spent queued for a processor, read from the kernel's
 * schedstat files under /proc. A stopwatch stores a start time and the wait figures per thread,
 * and each later reading takes fresh figures and subtracts what was added since. Reading does not
 * reset it, so elapsed() can be called repeatedly.
 */
#include "support/ProcessorWait.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qm::testing {

namespace {

// The second of "run time, run-queue wait, slices".
std::chrono::nanoseconds processorWaitIn(const std::string& schedstat) {
    std::ifstream figures(schedstat);
    long long running = 0;
    long long waiting = 0;
    if (!(figures >> running >> waiting)) return std::chrono::nanoseconds{0};
    return std::chrono::nanoseconds{waiting};
}

// Zero for a thread that has ended.
std::chrono::nanoseconds processorWaitOfThread(pid_t thread) {
    return processorWaitIn("/proc/self/task/" + std::to_string(thread) + "/schedstat");
}

}  // namespace

std::chrono::nanoseconds processorWaitOfThisThread() { return processorWaitIn("/proc/thread-self/schedstat"); }

// waits() reads wholeProcess_, so that member must stay declared before waitsAtStart_.
LoadFreeStopwatch::LoadFreeStopwatch(bool wholeProcess)
    : wholeProcess_(wholeProcess), start_(std::chrono::steady_clock::now()), waitsAtStart_(waits()) {}

std::chrono::nanoseconds LoadFreeStopwatch::elapsed() const {
    // The figures are read before the clock here and after it in the constructor, so waiting
    // outside the two readings is not subtracted.
    const auto waitsNow = waits();
    const auto now = std::chrono::steady_clock::now();
    std::chrono::nanoseconds waited{0};
    for (const auto& [thread, wait] : waitsNow) {
        const auto before = waitsAtStart_.find(thread);
        // A thread born since the start counts its whole wait. With 100 ms of wall time, one
        // thread going from 10 to 25 ms and a new one at 5 ms, the result is 80 ms.
        waited += before == waitsAtStart_.end() ? wait : wait - before->second;
    }
    return now - start_ - waited;
}

std::map<pid_t, std::chrono::nanoseconds> LoadFreeStopwatch::waits() const {
    if (!wholeProcess_) return {{::gettid(), processorWaitOfThisThread()}};
    std::map<pid_t, std::chrono::nanoseconds> byThread;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const pid_t thread = static_cast<pid_t>(std::stol(entry.path().filename().string()));
        byThread[thread] = processorWaitOfThread(thread);
    }
    return byThread;
}

}  // namespace qm::testing
