#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/OptionalSeconds.h"
#include "core/model/FileType.h"
#include "core/model/Json.h"

namespace qm {

// A snapshot of an item's own status record, taken without following a symbolic link (read by
// FileIdentityReading.h in the file-system layer). It travels
// with everything the system proposes or acts on and is compared with a fresh snapshot before
// anything changes. Equality compares all eleven fields; "still the same item" is matches().
struct FileIdentity {
    static constexpr std::uint32_t datalessFlag = 0x40000000;  // cloud-only: contents not on disk
    static constexpr std::uint32_t hiddenFlag = 0x8000;
    static constexpr std::uint32_t immutableFlags = 0x20002;  // user or system immutable

    std::int64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;       // logical size in bytes
    std::uint64_t allocated = 0;  // bytes allocated on disk
    double modificationTime = 0;  // seconds since 1970 with the nanoseconds as a fraction
    std::uint32_t linkCount = 0;
    std::uint32_t flags = 0;  // BSD file flags: always 0 on Linux, except for items a test marked
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::uint16_t mode = 0;                 // permission, set-id and sticky bits; no type bits
    FileType fileType = FileType::regular;  // beside the mode, so the two share one word
    // When the item was made, where the file system reports it: an item deleted and made again
    // under a reused inode number differs here.
    OptionalSeconds birthTime = std::nullopt;

    bool isDataless() const { return (flags & datalessFlag) != 0; }
    bool isHiddenFlag() const { return (flags & hiddenFlag) != 0; }
    bool isImmutable() const { return (flags & immutableFlags) != 0; }
    bool isHardLinked() const { return fileType == FileType::regular && linkCount > 1; }

    // Still the same item: device, inode and type equal (and the birth times, where both were
    // read), and for regular files also size and modification time. Used before a move to the
    // Trash, a put back and by duplicate checks.
    bool matches(const FileIdentity& other) const;
    // The stricter test before permanent removal: device, inode, type and birth time as for
    // matches(), and for anything but a folder also size, modification time and link count. The
    // link count must be the recorded one less `linksRemovedSince`, the links of this file that
    // the caller itself unlinked since it was recorded: a rise, or a fall by anyone else's
    // unlink, is a change.
    bool isUnchangedForRemoval(const FileIdentity& recorded, std::uint32_t linksRemovedSince = 0) const;

    bool operator==(const FileIdentity&) const = default;

private:
    // Device, inode and type equal, and the birth times where both are known.
    bool isSameItem(const FileIdentity& other) const;
};
QM_JSON_RECORD(FileIdentity, device, inode, fileType, size, allocated, modificationTime, linkCount, flags, uid, gid,
               mode, birthTime)

}  // namespace qm
