#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/model/FileIdentity.h"

namespace qm {

// The note a permanent removal keeps of its staging folder, one file in the records folder, so
// that a removal killed half-way can be finished or undone later (RemovalRecovery). It is made
// before the staging folder, names the entry each move into it is about to bring, with the item
// and the place in it the entry came from and how it was reviewed, and goes once the staging
// folder is gone. Removals of several items in one parent may share the folder and its record.
//
// The file is locked (flock) while its removal runs: the lock dies with the process, so a record
// that can be locked by another is one whose removal stopped. A record is on disk, synced with its
// folder, before its staging folder is made. A note names the entries the next moves into the
// staging folder are about to bring, one or several, and is written in place with one pwrite and
// no sync (a sync per note would multiply the time of a large removal): a killed process loses
// nothing the kernel already took, and an entry a power cut left unnoted is put back, never removed.
//
// Every record is allocated ahead with room for its longest note, and a discarded record stays as
// the folder's spare (made at useFolder when missing): on a volume with no room left, a record is
// made of the spare, so a full volume never stops a removal at its record. While the spare is there,
// a discarded record's file is kept for the next record, which is written over it and synced as a
// new one would be, without a new file's allocation. A kept file is written over only while it is
// as a record is made (this user's, owner-only, one link); any other entry of its name is removed.
class RemovalRecord {
public:
    // Where the staging folder is: the item's parent, the root the caller vouched for, the item's
    // name in the parent and the staging folder's name beside it; and the parent's device and
    // inode (0 when not known), which tell a parent whose volume is away, or a folder put in the
    // place of a renamed one, from the parent the staging folder was made in. A volume that comes
    // back under another device number is known by its file system's id or by the staging
    // folder's inode, noted once the folder is made (each 0 when not known).
    struct Place {
        std::string parentPath;
        std::string trustedRoot;
        std::string itemName;
        std::string stagingName;
        std::uint64_t parentDevice = 0;
        std::uint64_t parentInode = 0;
        std::uint64_t fileSystemId = 0;
        std::uint64_t stagingInode = 0;
        bool operator==(const Place&) const = default;
    };
    // The entry a move into the staging folder is about to bring: its name there, its path
    // relative to the item ("" the item) and its identity as reviewed.
    struct Entry {
        std::string staged;
        std::string relativePath;
        FileIdentity reviewed;
    };

    // Keeps the records of this process's removals in `folder`, made owner-only (0700) when
    // missing, with any missing folder above it, and its spare record; empty (the default) keeps
    // none. Set once at start-up by whoever owns the process's data (the app, the helper). Throws
    // FileSystemError when the folder cannot be made, or `accessDenied` when the folder found is
    // not this user's or not owner-only; none is kept then.
    static void useFolder(std::string folder);
    static std::string folder();

    // Makes and locks the record of `place` (its file named after the staging folder), or none
    // when no records folder is set. Throws FileSystemError naming the records folder when it
    // cannot be made: `posix` with EEXIST when a record of that name exists, ENOSPC or EDQUOT when
    // there is no room for it and no spare to take.
    static std::optional<RemovalRecord> create(const Place& place);
    // Whether the records folder is on the volume of the open folder `folderFd`.
    static bool sharesVolumeWith(int folderFd);
    // Locks the record `name` of the records folder `recordsFd`, of a removal that stopped. None
    // when it is locked by a removal still running, is gone, cannot be opened, or is not this
    // user's owner-only (0600) file.
    static std::optional<RemovalRecord> claim(int recordsFd, const std::string& name);
    // Whether the entry `name` of the records folder `recordsFd` stands where a record would and is
    // none that a removal of this user's could have made: not this user's owner-only (0600) file,
    // or a link. A record that is gone, or being written, is not.
    static bool isUnusable(int recordsFd, const std::string& name);
    // What the record `name` of the records folder `recordsFd` says of its place, read without
    // claiming it (its removal may be running); none when it is unusable or no record.
    static std::optional<Place> placeIn(int recordsFd, const std::string& name);

    // Notes the inode of the staging folder once it is made, in place, without a sync: a record
    // that lost it is known on its own device only. Returns 0 or the errno.
    int noteStagingFolder(std::uint64_t inode);
    // The text of a note of entries of the item `itemName` of the parent, built one entry at a
    // time, each encoded once.
    class Note {
    public:
        explicit Note(const std::string& itemName);
        // Adds `entry` when the note then takes at most `room` bytes; the first entry is always
        // added. Returns whether it was.
        bool add(const Entry& entry, std::size_t room);

    private:
        friend class RemovalRecord;
        std::string payload_;
        bool empty_ = true;
    };
    // Writes the note of the entries about to be moved in, in place of the one before: recovery
    // then knows these alone. Returns 0 or the errno.
    int note(const Note& note);
    // A note of entries of the place's item.
    int note(const std::vector<Entry>& entries);
    int note(const Entry& entry) { return note(std::vector<Entry>{entry}); }
    // The bytes a note of several entries may take: what is left of the record's first page past
    // its place, so that a note is one write within one page. A note of one entry may be longer.
    std::size_t noteRoom() const;
    // Deletes the record, keeping it as the spare when there is none: the staging folder is gone.
    void discard();

    // What the record says; none for a file that is no record, or no record a removal of this
    // process could have written (a path not in normal form, an item or entry name with "/", "."
    // or "..", a staging folder not named as the record is).
    std::optional<Place> place() const;
    // The entries the note names; none when there is no note or it is not one a removal of this
    // process wrote (any of its entries unreadable).
    std::optional<std::vector<Entry>> entries() const;
    // The item of the parent that the note's entries are of; none when there is no readable note.
    // A record of the forms before names no item in its notes: its entries are the place's item's.
    std::optional<std::string> notedItem() const;
    // Whether an entry was ever noted, readable or not.
    bool hasNote() const;

private:
    struct Noted {
        std::string item;
        std::vector<Entry> entries;
    };

    RemovalRecord(FileDescriptor folderFd, FileDescriptor fd, std::string name, std::size_t slot, int form,
                  std::string itemName)
        : folderFd_(std::move(folderFd)),
          fd_(std::move(fd)),
          name_(std::move(name)),
          slot_(slot),
          form_(form),
          itemName_(std::move(itemName)) {}

    std::optional<Noted> noted() const;

    FileDescriptor folderFd_;  // the records folder
    FileDescriptor fd_;
    std::string name_;
    std::size_t slot_;      // where the entry's note starts: past the place
    int form_;              // 1 to 4, as the tag says; 0 when not read
    std::string itemName_;  // the place's item
};

}  // namespace qm
