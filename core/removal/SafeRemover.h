#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "core/measure/Manifest.h"
#include "core/model/FileIdentity.h"
#include "core/removal/RemovalSession.h"
#include "core/removal/RemovalStats.h"
#include "core/removal/RemovedLinks.h"
#include "core/removal/TrashOwner.h"

namespace qm {

// Removes reviewed items permanently, or moves them to the Trash, keeping the promises users
// trust most: nothing is removed that was not reviewed or that changed since, no symbolic link
// is followed, no other volume is entered, and a removal that stops half-way says exactly how
// far it got. Called by the execution engine and, for root-owned items, by the helper.
//
// Everything works relative to open folder descriptors: the item's parent is reached from the
// trusted root one component at a time without following links, and no full path is resolved
// again afterwards, so a folder swapped for a link after the checks cannot redirect the work.
// Stateless; calls block the calling thread and may run concurrently.
namespace SafeRemover {

// The reviewed state of an item as the measurer recorded it: keys are paths relative to the
// item ("a/b" is entry b of folder a; the empty key is the item itself), values the identities
// taken without following links.
using Manifest = qm::Manifest;

// Removes the item at `path` (depth first) when it is still what was reviewed. `expected` is its
// identity as reviewed; `manifest` is required for a folder; `trustedRoot` is the folder the
// caller vouches for ("/" for the helper). Entries that changed, appeared, vanished or lie on
// another volume or a mount inside the item are kept or counted, never removed, and the removal
// goes on; the statistics say what happened. A file linked more than once in the item is still
// the file reviewed when the removal of its other links lowered its link count; each link of such
// a file that is unlinked is also counted in `unlinked`, when given, for the removals that follow.
//
// Each entry is moved by name into a private staging folder made beside the item (so the item's
// parent must be writable), examined there and only then removed: what is removed is exactly
// what was checked, whatever another process renames meanwhile. What turns out changed is moved
// back, under a numbered name beside its own when that was taken meanwhile (listed in
// `keptAside`).
//
// On a volume too full to make the staging folder, reviewed regular files that hold the only link
// to their data are first emptied in place, one at a time through a descriptor checked against
// the review, until the folder can be made; nothing else is touched before that. None is emptied
// when the volume has no inode left, and emptying stops once a file freed no block. Files emptied
// when the folder still cannot be made are reported as removed in a PartialRemovalError: their
// data is gone, their empty files stay. A file that a program holds open or has mapped is never
// emptied; when the folder cannot be made without such files, the error is
// `volumeFullFilesInUse` with their count.
//
// The staging folder is recorded before it is made (RemovalRecord); a removal in the same parent
// that stopped half-way is recovered first (RemovalRecovery). With a `session`, items removed one
// after another in the same parent share the staging folder the first one made, and its record:
// the session removes it when it closes (the call's own folder goes with the call otherwise).
//
// Throws FileSystemError when nothing was removed: `invalidPath` for a path that cannot be
// normalised or "/", `isSymlink` for a link between the trusted root and the item, the error of
// opening the parent, examining the item or making the staging folder, `crossDevice` when the
// item is itself the root of a mount, `identityMismatch` when the item changed, is a folder
// without a manifest, or no longer matches its manifest entry. Throws PartialRemovalError when
// an unexpected error (running out of descriptors among them) stopped the removal after
// something was removed.
RemovalStats removePermanently(const std::string& path, const FileIdentity& expected,
                               const std::optional<Manifest>& manifest, const std::string& trustedRoot,
                               RemovedLinks* unlinked = nullptr, RemovalSession* session = nullptr);

// Moves the item at `path` into the Trash of its volume ("~/.Trash" on the owner's home volume,
// "<volume>/.Trashes/<uid>" elsewhere; made owner-only when missing) under its own name, or a
// numbered one ("name 2.ext") when the name is taken, never replacing anything. A link at the
// item's own path is moved itself. The move is anchored on the checked parent descriptor and
// checked again after it: should another item have been swapped in meanwhile, it is put back
// and nothing is moved. Returns the item's new path.
//
// Throws FileSystemError: `invalidPath`, `isSymlink` for a link above the item below the
// trusted root, `identityMismatch` when the item no longer matches `expected`, `accessDenied`
// when the Trash folder is not the owner's own, or the mapped errno of a failed step.
std::string moveToTrash(const std::string& path, const FileIdentity& expected, const std::string& trustedRoot,
                        const TrashOwner& owner = TrashOwner::currentUser());

}  // namespace SafeRemover
}  // namespace qm
