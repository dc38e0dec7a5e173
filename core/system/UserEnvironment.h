#pragma once
#include <cstdint>
#include <string>
#include "core/model/UserIdentity.h"
#include "core/system/UserEnvironmentError.h"

// Builds user identities from the system's user and group databases. No state and no cache:
// every call reads the databases afresh (with their thread-safe forms), so a change of group
// membership shows at the next lookup.
namespace qm::UserEnvironment {

// The identity of the process's real user id (not the effective one). Throws UserEnvironmentError.
UserIdentity current();

// The identity of any uid: its login name and home folder as the database gives them, its
// primary group, and whether it belongs to the group "admin". Throws UserEnvironmentError when
// the uid has no entry or its home folder does not begin with "/".
UserIdentity identity(std::uint32_t uid);

// Whether the uid is a regular user's: at or above UID_MIN (1000), and never the unprivileged
// "nobody" account (65534), which no one logs in as.
bool isRegularUser(std::uint32_t uid);

// Whether a user belongs to the named group: through its primary group id or by an exact entry
// in the group's member list. A group that does not exist holds nobody; nested groups are not
// consulted.
bool isMember(const std::string& userName, std::uint32_t primaryGroupID, const std::string& groupName);

}  // namespace qm::UserEnvironment
