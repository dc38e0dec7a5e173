#pragma once

#include <cstdint>
#include <optional>

#include "core/model/FileIdentity.h"

namespace qm {

// What statx tells of one entry, taken without following a link or triggering an automount: its
// identity and the mount it lies on. The device number alone cannot tell mounts apart: a folder
// bound from elsewhere shares its source's device, and an overlay reports its files on the
// devices of its layers.
struct EntryStatus {
    FileIdentity identity;
    std::optional<std::uint64_t> mountId;  // none where the kernel does not report it
    bool isMountRoot = false;

    // The entry `name` of the open folder `directoryFd`, or the folder itself when `name` is
    // empty. Returns 0, or the errno of the failed call.
    static int read(int directoryFd, const char* name, EntryStatus& status);

    // Whether this entry lies on the mount of `top` (the item or the walk's root) and is not itself
    // the root of another mount. Where the kernel reports no mount, the devices decide.
    bool isOnMountOf(const EntryStatus& top) const;
};

}  // namespace qm
