#pragma once
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

namespace qm {

// The start times (processStartTime) of the processes that called last, kept by their pidfd's
// inode, and only where the kernel gives every process an inode of its own that it never hands to
// another (pidfs, Linux 6.9 and later): a process's start time never changes, so a kept time is
// the process's own. Elsewhere nothing is kept and every caller reads /proc. Thread-safe.
class PeerStartTimes {
public:
    // The process a pidfd stands for, as pidfs numbers it.
    struct Process {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Process&) const = default;
    };

    // The pidfd's process where its inode names it alone; none otherwise.
    static std::optional<Process> of(int pidfd);

    // The kept start time of the process; none when none is kept.
    std::optional<std::uint64_t> kept(const Process& process) const;
    // Keeps the start time read for the process, once it is known to be the process's own.
    void keep(const Process& process, std::uint64_t startTime);

private:
    struct Entry {
        Process process;
        std::uint64_t startTime = 0;
    };

    mutable std::mutex lock_;
    std::array<std::optional<Entry>, 16> entries_;
    std::size_t next_ = 0;
};

}  // namespace qm
