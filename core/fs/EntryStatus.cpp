/*
 * Takes identity, mount and mount-root mark from a single statx call, then compares two such
 * records to tell whether an entry still lies on the mount a walk began on.
 */
#include "core/fs/EntryStatus.h"
#include "core/fs/FileIdentityReading.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace qm {

int EntryStatus::read(int directoryFd, const char* name, EntryStatus& status) {
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name == '\0' ? AT_EMPTY_PATH : 0);
    struct statx raw {};
    if (::statx(directoryFd, name, flags, STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID, &raw) != 0) {
        return errno;
    }
    status.identity = identityFromStatx(raw);
    status.mountId = (raw.stx_mask & STATX_MNT_ID) != 0 ? std::optional<std::uint64_t>(raw.stx_mnt_id) : std::nullopt;
    // The mask tells whether the attribute is reported at all; where it is not, the entry counts
    // as no mount root.
    status.isMountRoot =
        (raw.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (raw.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return 0;
}

bool EntryStatus::isOnMountOf(const EntryStatus& top) const {
    if (isMountRoot) return false;
    if (mountId && top.mountId) return *mountId == *top.mountId;
    return identity.device == top.identity.device;
}

}  // namespace qm
