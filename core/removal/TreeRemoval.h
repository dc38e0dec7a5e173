#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/fs/EntryStatus.h"
#include "core/removal/RemovalStaging.h"
#include "core/removal/RemovalStats.h"
#include "core/removal/RemovedLinks.h"
#include "core/removal/ReviewedTruncation.h"
#include "core/removal/SafeRemover.h"

namespace qm {

// One permanent removal of a reviewed item, depth first over an explicit stack of open folders
// (no recursion: a tree thousands of levels deep needs no deeper call stack). Each level holds
// its folder's descriptor and listed names; the relative path of the entry at hand is one buffer
// that grows and shrinks with the stack, so memory grows linearly with depth. Every entry is
// examined in place; what matches the review is moved into the staging folder, examined again
// there and only then removed, and what no longer matches is moved back and kept.
class TreeRemoval {
public:
    // `manifest` may be null; `top` is the item as examined, `itemPath` names it in errors and
    // `parentPath` names its parent folder. `emptied` lists the reviewed files emptied in place to
    // make room, each now expected as emptied and counting the space it freed. Each link this
    // removal unlinks is counted in `unlinked` too, when given.
    TreeRemoval(const SafeRemover::Manifest* manifest, const EntryStatus& top, RemovalStaging& staging,
                std::string itemPath, std::string parentPath, const ReviewedTruncation::EmptiedFiles& emptied,
                RemovedLinks* unlinked);

    // Removes the item, entry `name` of its open parent folder, reviewed as `expected`. Throws
    // FileSystemError at an unexpected error (running out of descriptors among them); stats()
    // then says how far the removal got.
    void run(int parentFd, const std::string& name, const FileIdentity& expected);

    const RemovalStats& stats() const { return stats_; }

private:
    enum class Outcome { removed, kept, gone, entered };

    struct Level {
        FileDescriptor folder;
        std::vector<std::string> names;
        std::vector<const FileIdentity*> reviewed;  // of each name, in the manifest; null for none
        std::size_t next = 0;
        bool keptAny = false;
        FileIdentity identity;             // as opened; compared again when it arrives in staging
        std::size_t parentRelativeLength;  // of relative_ without this folder's name
    };

    // Examines entry `name` of `folderFd` (at relative_) and removes it, or enters it.
    Outcome visit(int folderFd, const std::string& name, const FileIdentity& expected);
    // Opens the folder, checks the opened one against `expected` and lists it.
    Outcome enter(int folderFd, const std::string& name, const FileIdentity& expected, std::size_t parentLength);
    // Moves the entry into staging, checks it against `expected` and removes it there.
    // `freed` is what an emptied file held, counted once it is removed.
    Outcome removeChecked(int folderFd, const std::string& name, const FileIdentity& expected, std::uint64_t freed = 0);
    // Whether entry `name` of `folderFd` is, by a look at it, no longer the entry reviewed.
    bool isReplaced(int folderFd, const std::string& name, const FileIdentity& expected) const;
    // Gives the entries the next moves into staging may bring, in order: the files after the one
    // at hand in its folder up to the next folder there (whose own entries come first), then,
    // at the end of a folder, the folder itself and what follows it in its parent.
    void upcoming(const RemovalStaging::Take& take) const;
    // Moves what arrived in staging back, noting where when not under its own name.
    void keepBack(int folderFd, const std::string& name);
    Outcome countVanished(const FileIdentity& expected);
    // The review of each name the folder at hand lists, counting as gone the reviewed entries of
    // the folder its listing no longer holds.
    std::vector<const FileIdentity*> reviewOf(const std::vector<std::string>& listed);
    void countUnlisted(const std::vector<std::string>& listed);
    // How many reviewed entries lie below the one at `path`.
    std::size_t reviewedBelow(const std::string& path) const;
    // The display path of the entry at hand (relative_), and of a name beside it.
    std::string displayPath() const;
    std::string displayPathBeside(const std::string& name) const;

    const SafeRemover::Manifest* manifest_;
    const EntryStatus& top_;
    RemovalStaging& staging_;
    const std::string itemPath_;
    const std::string parentPath_;
    const ReviewedTruncation::EmptiedFiles& emptied_;
    // The links this removal unlinked: a file linked twice in the item has one link fewer once
    // the first is gone, and is still the file reviewed.
    RemovedLinks removedHere_;
    RemovedLinks* unlinked_;
    std::vector<Level> stack_;
    std::string relative_;
    RemovalStats stats_;
};

}  // namespace qm
