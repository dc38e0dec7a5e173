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
#include "core/system/ProcCalls.h"

namespace qm {

// The executable paths of running processes, read through their /proc/<pid>/exe links kept open
// from one read to the next, so that a read of a process seen before costs the kernel no path
// lookup. Every read still asks the kernel for the path as it is now: a process that ran another
// program, or whose program file was renamed, shows its new path. A kept link answers only for
// the process it was opened on; once that process is gone, its pid is read afresh by path, so a
// pid taken over by a new process gives the new process's path. Safe to use from several threads.
//
// On kernels where a kernel thread can never run a program (6.1 on), kernel threads met once are
// kept as process descriptors: readAll() then answers them with no read while one look at a
// watch over all those descriptors shows them still running, so the same thread holds the pid.
//
// A process whose program this process may not read (another user's) is kept too, as its link
// and its process descriptor: readAll() reads that link again each time, so a process that
// became readable shows its path, and answers none only while one look after the read shows the
// process still running; one that ended is read afresh by path.
class ExecutableLinks {
public:
    // Whether process `pid` is a kernel thread; asked only of a process without a readable program.
    using KernelThreadTest = std::function<bool(std::int32_t pid)>;

    // Keeps at most `mostKept` descriptors open (links, kernel threads' and, two each, those of
    // processes whose program may not be read); when full, all are closed and kept anew, so those
    // of processes that ended and were not read again do not pile up.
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
    // The link of a process whose program could not be read, with the process it was opened on.
    struct DeniedLink {
        FileDescriptor link;
        FileDescriptor process;
        std::uint64_t keptAs = 0;  // tells this link from a later one kept for the same pid
    };
    // A read through a denied link that found no program: at `index` of the list.
    struct DeniedRead {
        std::size_t index;
        std::uint64_t keptAs;
    };

    ProcAnswer<std::string> readLocked(std::int32_t pid);
    // readLocked, then what a read that found no program teaches: a kernel thread, or a process
    // whose program may not be read.
    std::optional<std::string> readAndLearn(std::int32_t pid);
    // Reads again by path the processes answered none through a denied link that have ended
    // since, or whose link is no longer kept.
    void rereadEnded(const std::vector<std::int32_t>& pids, const std::vector<DeniedRead>& reads,
                     std::vector<std::optional<std::string>>& paths);
    void keepDenied(std::int32_t pid);
    // Closes the descriptors of kernel threads that have ended (all of them when the look fails).
    void dropEndedKernelThreads();
    // Closes every kept kernel thread's descriptor, with a new, empty watch.
    void forgetKernelThreads();
    // Keeps process `pid`, which has no readable program, as a kernel thread when it is one.
    void learnKernelThread(std::int32_t pid);
    void makeRoomForOneMore();

    std::mutex mutex_;
    std::unordered_map<std::int32_t, FileDescriptor> links_;
    std::unordered_map<std::int32_t, FileDescriptor> kernelThreads_;
    // An epoll set of the kept kernel threads' descriptors, each with its pid: ready once ended.
    FileDescriptor endedKernelThreads_;
    std::unordered_map<std::int32_t, DeniedLink> denied_;
    std::uint64_t deniedKept_ = 0;
    // Processes without a readable program found not to be kernel threads: not asked again (such
    // a pid is read by path each time, whatever holds it later).
    std::unordered_set<std::int32_t> notKernelThreads_;
    const std::size_t mostKept_;
    const KernelThreadTest isKernelThread_;
};

}  // namespace qm
