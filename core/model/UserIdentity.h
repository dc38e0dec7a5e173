#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include "core/base/Hashing.h"

namespace qm {

// The user the app works for: whose home folder scans look through, and whether that user may
// approve work that needs an administrator. Never saved to disk.
struct UserIdentity {
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;  // the primary group, as the user database gives it
    std::string userName{};
    std::string homeDirectory{};  // exactly as the user database gives it; begins with "/"
    bool isAdmin = false;         // a member of the group "admin"
    bool operator==(const UserIdentity&) const = default;
};

}  // namespace qm

template <>
struct std::hash<qm::UserIdentity> {
    std::size_t operator()(const qm::UserIdentity& user) const {
        return qm::hashValues(user.uid, user.gid, user.userName, user.homeDirectory, user.isAdmin);
    }
};
