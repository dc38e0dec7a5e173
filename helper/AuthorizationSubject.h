#pragma once
#include <sys/types.h>

#include <cstdint>

namespace qm {

// The process on the other end of a connection, as the authority identifies it: its pid with
// the start time that tells it apart from a later process given the same number, and its uid.
struct AuthorizationSubject {
    pid_t pid = 0;
    std::uint64_t startTime = 0;  // clock ticks after boot, as /proc/<pid>/stat gives it
    uid_t uid = 0;
    bool operator==(const AuthorizationSubject&) const = default;
};

}  // namespace qm
