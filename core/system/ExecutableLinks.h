#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/base/FileDescriptor.h"

namespace qm {

// The executable paths of running processes, read through their /proc/<pid>/exe links kept open
// from one read to the next, so that a read of a process seen before costs the kernel no path
// lookup. Every read still asks the kernel for the path as it is now: a process that ran another
// program, or whose program file was renamed, shows its new path. A kept link answers only for
// the process it was opened on; once that process is gone, its pid is read afresh by path, so a
// pid taken over by a new process gives the new process's path. Safe to use from several threads.
//
// On kernels where a kernel thread can never run a program (6.1 on), kernel threads met once are
// kept as process descriptors: readAll() then answers them with no read while one look at all
// those descriptors shows them still running, so the same thread holds the pid.
class ExecutableLinks {
public:
    // Whether process `pid` is a kernel thread; asked only of a process without a readable program.
    using KernelThreadTest = std::function<bool(std::int32_t pid)>;

    // Keeps at most `mostKept` links and kernel-thread descriptors open; when full, all are closed
    // and kept anew, so those of processes that ended and were not read again do not pile up.
    // Without `isKernelThread`, kernel threads are read by path each time.
    explicit ExecutableLinks(std::size_t mostKept = defaultMostKept(), KernelThreadTest isKernelThread = {});

    // The executable path of process `pid`: none when it has ended, runs no program (a kernel
    // thread) or its path cannot be read.
    std::optional<std::string> read(std::int32_t pid);

    // The executable paths of `pids`, in their order, each as read() gives it at a moment after
    // this call began. Kernel threads are looked at together, once per call.
    std::vector<std::optional<std::string>> readAll(const std::vector<std::int32_t>& pids);

    // A quarter of the process's descriptor limit, at most 1024: the links never starve the walks
    // and removals of descriptors.
    static std::size_t defaultMostKept();

private:
    std::optional<std::string> readLocked(std::int32_t pid);
    // Closes the descriptors of kernel threads that have ended (all of them when the look fails).
    void dropEndedKernelThreads();
    // Keeps process `pid`, which has no readable program, as a kernel thread when it is one.
    void learnKernelThread(std::int32_t pid);
    void makeRoomForOneMore();

    std::mutex mutex_;
    std::unordered_map<std::int32_t, FileDescriptor> links_;
    std::unordered_map<std::int32_t, FileDescriptor> kernelThreads_;
    // Processes without a readable program found not to be kernel threads: not asked again (such
    // a pid is read by path each time, whatever holds it later).
    std::unordered_set<std::int32_t> notKernelThreads_;
    const std::size_t mostKept_;
    const KernelThreadTest isKernelThread_;
};

}  // namespace qm
