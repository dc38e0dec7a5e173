#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::ProcFiles {

// The fields of /proc/<pid>/stat that the system reads.
struct Stat {
    std::int32_t pid = 0;
    std::string shortName;  // the kernel's short command name, which may hold blanks and ")"
    std::int32_t parentPID = 0;
    std::uint64_t flags = 0;      // field 9, the kernel's PF_* flags
    std::uint64_t startTime = 0;  // field 22: clock ticks after boot

    bool isKernelThread() const;
    bool operator==(const Stat&) const = default;
};

// The number an entry of /proc or of /proc/<pid>/fd is named by (a process or a descriptor);
// none for the other names.
std::optional<std::int32_t> readEntryNumber(std::string_view name);

// The stat file's text: "pid (comm) state ppid ...". None when a field up to the start time is
// missing or not a number.
std::optional<Stat> readStat(std::string_view text);

// The effective user id from /proc/<pid>/status: the second number of its "Uid:" line. None
// when the line is missing or malformed.
std::optional<std::uint32_t> readEffectiveUID(std::string_view text);

// The number of tasks (processes and threads) made since boot, from /proc/stat: its "processes"
// line. None when the line is missing or malformed.
std::optional<std::uint64_t> readTasksMade(std::string_view text);

}  // namespace qm::ProcFiles
