#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/fs/EntryStatus.h"
#include "core/removal/RemovalRecord.h"

namespace qm {

// A private folder beside the item being removed (a fresh name in the item's parent, mode 0700)
// that every entry is moved into by name before it is checked and removed. Once there, no other
// process reaches it, by path or through a folder it holds open, so what was checked is exactly
// what goes. The parent holds the item and the item holds every entry removed, all on one mount,
// so each move is a rename within one file system. The folder is removed with the value.
//
// Where a records folder is set, the folder is recorded before it is made and each entry before
// it is moved in (RemovalRecord), so that a removal killed half-way is finished or undone later.
// One note names the entry moved in and those the next moves bring, as many as its room takes,
// each under the name it will arrive as: the moves it names need no note of their own. Items
// removed one after another in the same parent may share one folder (RemovalSession): each
// note names the item its entries are of, and the record is made and synced once for them all.
class RemovalStaging {
public:
    // Makes the folder in the open folder `parentFd`, which must outlive the value, for removing
    // its entry `itemName`. When the parent's volume has no room for the folder or its record,
    // `makeRoom` is called and both tried again for as long as it returns true; a full records
    // folder on another volume never calls it, since room on the item's volume cannot help there.
    // Throws FileSystemError naming `parentPath` when the folder cannot be made or the parent's
    // volume has no room for its record, or the error of making the record (a full records folder
    // on another volume among them).
    RemovalStaging(int parentFd, const std::string& parentPath, const std::string& trustedRoot,
                   const std::string& itemName, const std::function<bool()>& makeRoom);
    ~RemovalStaging();
    RemovalStaging(const RemovalStaging&) = delete;
    RemovalStaging& operator=(const RemovalStaging&) = delete;

    // The entries moved in from now on are of the item `itemName` of the parent (at first the
    // one the folder was made for).
    void beginItem(const std::string& itemName);
    // Whether an entry that could not be moved back was left in the folder.
    bool holdsLeftEntry() const { return holdsLeftEntry_; }

    // Takes the entries that later moves may bring, in the order of the moves, each by its path
    // in the item and its identity as reviewed, for as long as `take` returns true.
    using Take = std::function<bool(const std::string& relativePath, const FileIdentity& reviewed)>;
    using Upcoming = std::function<void(const Take& take)>;

    // Moves entry `name` of the open folder `folderFd` in and reads what arrived; the entry is
    // at `relativePath` in the item, reviewed as `reviewed`. When no note names it yet, one is
    // written of it and of what `upcoming` gives. Returns 0, or the errno of the failed note, move
    // or status.
    int moveIn(int folderFd, const std::string& name, const std::string& relativePath, const FileIdentity& reviewed,
               EntryStatus& arrived, const Upcoming& upcoming = {});
    // Removes what arrived last (a folder with `AT_REMOVEDIR`). Returns 0 or the errno.
    int removeArrived(int flags);
    // Lists the names in what arrived last, a folder. Returns 0 or the errno.
    int listArrived(std::vector<std::string>& names) const;
    // Moves what arrived last back to `name` in `folderFd` or, when that name was taken
    // meanwhile, to a free numbered name beside it. Returns the name it went back under, or
    // empty when it could not be moved back at all (it then stays in the staging folder).
    std::string moveBack(int folderFd, const std::string& name);
    // The path of what arrived last, the item's parent being at `parentPath`: where an entry
    // that could not be moved back is left.
    std::string pathOf(const std::string& parentPath) const;

private:
    // Makes the record of the folder named name_, asking for room while the volume has none. False
    // when a record of that name exists.
    bool makeRecord(const RemovalRecord::Place& place, const std::function<bool()>& makeRoom);
    // Makes the folder named name_, asking for room while the volume has none. Returns 0 or the errno.
    int makeFolder(const std::function<bool()>& makeRoom) const;

    // The name the note in force gives the entry, when it names it among those not moved yet.
    std::optional<std::string> notedName(const std::string& relativePath, const FileIdentity& reviewed);
    // Writes the note of the entry and of those `upcoming` gives; returns 0 or the errno.
    int noteAhead(const std::string& relativePath, const FileIdentity& reviewed, const Upcoming& upcoming);

    int parentFd_;
    std::string name_;
    std::string itemName_;
    bool holdsLeftEntry_ = false;
    std::optional<RemovalRecord> record_;
    FileDescriptor fd_;
    std::string arrived_;
    std::uint64_t moves_ = 0;
    // The note in force: the entries after the one it was written for, from `nextNoted_` on those
    // not moved in yet.
    std::vector<RemovalRecord::Entry> noted_;
    std::size_t nextNoted_ = 0;
};

}  // namespace qm
