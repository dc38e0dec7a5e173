#pragma once

#include <sys/types.h>

#include <string>

namespace qm {

// Whose Trash an item goes to: the home folder decides which volume is the home volume, the uid
// names the Trash folder on other volumes and must own every Trash folder used.
struct TrashOwner {
    std::string home;
    uid_t uid = 0;

    // The effective user, with the home folder of its password entry.
    static TrashOwner currentUser();
};

}  // namespace qm
