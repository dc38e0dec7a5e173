/*
 * Compares two snapshots of an item at two levels of strictness, both starting from isSameItem.
 */
#include "core/model/FileIdentity.h"

namespace qm {

bool FileIdentity::isSameItem(const FileIdentity& other) const {
    if (device != other.device || inode != other.inode || fileType != other.fileType) return false;
    // A birth time missing on either side counts as agreement.
    return !birthTime || !other.birthTime || *birthTime == *other.birthTime;
}

bool FileIdentity::matches(const FileIdentity& other) const {
    if (!isSameItem(other)) return false;
    // Folders, links and other types pass here whatever their size or time.
    if (fileType != FileType::regular) return true;
    return size == other.size && modificationTime == other.modificationTime;
}

bool FileIdentity::isUnchangedForRemoval(const FileIdentity& recorded, std::uint32_t linksRemovedSince) const {
    if (!isSameItem(recorded)) return false;
    if (fileType == FileType::directory) return true;
    // Added up in 64 bits, so no count wraps round to look unchanged.
    return size == recorded.size && modificationTime == recorded.modificationTime &&
           std::uint64_t{linkCount} + linksRemovedSince == recorded.linkCount;
}

}  // namespace qm
