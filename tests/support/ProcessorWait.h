#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>

namespace qm::testing {

// The time the calling thread has spent ready to run but waiting for a processor, from the
// kernel's scheduler figures: what a loaded machine adds to the wall time of work. Zero where
// they cannot be read.
std::chrono::nanoseconds processorWaitOfThisThread();

// Wall time since it was made, less what the threads it follows spent waiting for a processor
// meanwhile: a test that bounds how long work takes leaves the machine's load out, while time
// the threads ran or were blocked counts in full.
class LoadFreeStopwatch {
public:
    // Follows the calling thread, or with `wholeProcess` every thread of the process alive when
    // it is read (one that has ended by then is no longer left out).
    explicit LoadFreeStopwatch(bool wholeProcess = false);
    std::chrono::nanoseconds elapsed() const;

private:
    std::map<pid_t, std::chrono::nanoseconds> waits() const;

    bool wholeProcess_;
    std::chrono::steady_clock::time_point start_;
    std::map<pid_t, std::chrono::nanoseconds> waitsAtStart_;
};

}  // namespace qm::testing
