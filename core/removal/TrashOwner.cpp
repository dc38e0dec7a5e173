/*
 * Pairs the effective uid with the home folder from its password entry.
 */
#include "core/removal/TrashOwner.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace qm {

TrashOwner TrashOwner::currentUser() {
    const uid_t uid = ::geteuid();
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return TrashOwner{found->pw_dir, uid};
    }
    // With an empty home, TrashFolder::open skips the home Trash and uses the volume's .Trashes.
    return TrashOwner{{}, uid};
}

}  // namespace qm
