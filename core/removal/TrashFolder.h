#pragma once

#include <cstdint>
#include <string>

#include "core/base/FileDescriptor.h"
#include "core/model/FileIdentity.h"
#include "core/removal/TrashOwner.h"

namespace qm {

// The open Trash folder of one volume for one owner, in the macOS layout: "~/.Trash" on the
// owner's home volume, "<volume>/.Trashes/<uid>" on any other (".Trashes" made like macOS makes
// it, writable and searchable by all but listable by none, with the sticky bit). Every folder
// is opened without following links; the Trash folder must be the owner's own, and on another
// volume ".Trashes" must be root's and sticky and the owner's folder in it of mode 0700.
class TrashFolder {
public:
    // The Trash for an item in `itemFolder` on the volume `device`, made owner-only when
    // missing. Throws FileSystemError: `accessDenied` for a Trash folder the owner does not own,
    // `crossDevice` when it lies on another volume, or the mapped errno of a failed step.
    static TrashFolder open(const std::string& itemFolder, std::int64_t device, const TrashOwner& owner);

    // Moves entry `name` of the open folder `parentFd` into the Trash under its own name, or a
    // free numbered name ("name 2.ext") when taken, never replacing anything (RENAME_NOREPLACE).
    // The entry is checked against `expected` just before the move and again in the Trash after
    // it; an item swapped in meanwhile is moved back and `identityMismatch` thrown, or, when its
    // place was taken meanwhile, `strayEntry` saying where in the Trash it was left. Returns the
    // new path. `displayPath` names the item in errors.
    std::string moveIn(int parentFd, const std::string& name, const std::string& displayPath,
                       const FileIdentity& expected) const;

    const std::string& path() const { return path_; }

private:
    TrashFolder(FileDescriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

    FileDescriptor fd_;
    std::string path_;
};

}  // namespace qm
