/*
 * Tallies unlinked links by device and inode, then adds them back to a link count read later.
 */
#include "core/removal/RemovedLinks.h"

namespace qm {

void RemovedLinks::noteUnlinked(const FileIdentity& unlinked) {
    if (unlinked.fileType == FileType::directory || unlinked.linkCount <= 1) return;
    links_[{unlinked.device, unlinked.inode}] += 1;
    ++counted_;
}

std::uint32_t RemovedLinks::of(const FileIdentity& identity) const {
    if (identity.fileType == FileType::directory) return 0;
    const auto found = links_.find({identity.device, identity.inode});
    return found == links_.end() ? 0 : found->second;
}

FileIdentity RemovedLinks::beforeRemovals(const FileIdentity& identity) const {
    FileIdentity before = identity;
    // A file recorded with 3 links reads 2 after one counted unlink; 2 + 1 restores 3.
    before.linkCount += of(identity);
    return before;
}

}  // namespace qm
