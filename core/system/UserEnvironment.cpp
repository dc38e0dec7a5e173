/*
 * Turns a uid into a full identity with reentrant system lookups that share one buffer-growing
 * helper. The user entry comes first, since its name and primary group then feed the membership
 * test for "admin". A missing user or a home folder that is not absolute throws, whereas a missing
 * group just means no membership.
 */
#include "core/system/UserEnvironment.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace qm::UserEnvironment {

namespace {

// Runs one reentrant database lookup, growing its buffer while the system asks for more room.
template <class Record, class Lookup>
bool lookUp(Record& record, std::vector<char>& buffer, Lookup lookup) {
    // The caller owns the buffer because the record's pointers lead into it; it must outlive every
    // read of the record.
    buffer.resize(4096);
    for (;;) {
        Record* result = nullptr;
        const int status = lookup(&record, buffer.data(), buffer.size(), &result);
        // ERANGE means the entry did not fit. The size doubles from 4096 up to 2^24 bytes, and
        // ERANGE at that size ends as not found.
        if (status == ERANGE && buffer.size() < (std::size_t{1} << 24)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A lookup without a match also returns status 0, so only a non-null result proves an
        // entry.
        return status == 0 && result != nullptr;
    }
}

}  // namespace

bool isRegularUser(std::uint32_t uid) {
    constexpr std::uint32_t firstRegularUID = 1000;
    constexpr std::uint32_t nobodyUID = 65534;
    return uid >= firstRegularUID && uid != nobodyUID;
}

UserIdentity current() { return identity(::getuid()); }

UserIdentity identity(std::uint32_t uid) {
    struct passwd entry {};
    std::vector<char> buffer;
    const bool found =
        lookUp(entry, buffer, [uid](struct passwd* record, char* data, std::size_t size, struct passwd** result) {
            return ::getpwuid_r(static_cast<uid_t>(uid), record, data, size, result);
        });
    if (!found) throw UserEnvironmentError(UserEnvironmentError::UnknownUser{uid});
    std::string userName = entry.pw_name != nullptr ? entry.pw_name : "";
    std::string home = entry.pw_dir != nullptr ? entry.pw_dir : "";
    if (home.empty() || home.front() != '/') {
        throw UserEnvironmentError(UserEnvironmentError::InvalidHomeDirectory{home});
    }
    const auto gid = static_cast<std::uint32_t>(entry.pw_gid);
    // Must come before the return, which moves userName away.
    const bool admin = isMember(userName, gid, "admin");
    return UserIdentity{uid, gid, std::move(userName), std::move(home), admin};
}

bool isMember(const std::string& userName, std::uint32_t primaryGroupID, const std::string& groupName) {
    struct group entry {};
    std::vector<char> buffer;
    const bool found =
        lookUp(entry, buffer, [&groupName](struct group* record, char* data, std::size_t size, struct group** result) {
            return ::getgrnam_r(groupName.c_str(), record, data, size, result);
        });
    if (!found) return false;
    // Checked before the member list, because a group's entry commonly omits users who have it as
    // their primary group.
    if (static_cast<std::uint32_t>(entry.gr_gid) == primaryGroupID) return true;
    if (entry.gr_mem == nullptr) return false;
    for (char** member = entry.gr_mem; *member != nullptr; ++member) {
        if (userName == *member) return true;
    }
    return false;
}

}  // namespace qm::UserEnvironment
