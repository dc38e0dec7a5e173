#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/execution/AuditReport.h"
#include "core/execution/PutBackState.h"
#include "core/execution/TrashedItem.h"
#include "core/removal/TrashOwner.h"

// Putting items that a removal run moved to the Trash back where they came from, never replacing
// anything that stands there now. No state: everything comes from the saved reports and from the
// file system at the moment of the call. Synchronous; any thread.
//
// A report is outside input (a foreign or edited file reads like any other), so an item goes back
// only from directly inside one of the user's own Trash folders: no report can move another file.
namespace qm::PutBack {

// The items the reports moved to the Trash, the latest move first (a stable sort: equal times keep
// the order of the reports and of their results). Never fails.
std::vector<TrashedItem> trashedItems(const std::vector<AuditReport>& reports);

// Whether the item can go back now. `root` bounds the search for links (folders at or above it are
// not examined; the app passes "/"); `trashFolders` are the user's Trash folders, and an item that
// does not lie directly inside one is `unverifiable`. Never fails: every failure is a state.
PutBackState state(const TrashedItem& item, const std::string& root, const std::vector<std::string>& trashFolders);

// Of the items that moved one identity to one Trash path, only the latest move can go back: an
// earlier one reads ready only because it was put back and moved there again since. Turns the
// ready state of every such earlier item into notInTrash. `items` come latest move first, as
// trashedItems gives them, and hold every item that shares a Trash path with one of them.
void keepLatestMoveReady(const std::vector<TrashedItem>& items, std::map<std::string, PutBackState>& states);

// Moves the item back with one rename that never replaces, between folders opened without
// following links, then checks that what arrived is the recorded item; anything else is moved
// back to the Trash (notReady(changed)), or left where it arrived when its Trash name was taken
// meanwhile (fileSystem(strayEntry), naming both places). Throws PutBackError (outside the
// allowed roots, not ready, a link on the way) or FileSystemError; otherwise changes nothing
// when it throws.
void putBack(const TrashedItem& item, const std::vector<std::string>& allowedRoots, const std::string& root,
             const std::vector<std::string>& trashFolders);

// The owner's Trash folders: "<home>/.Trash" and "<volume>/.Trashes/<uid>" of every mounted volume.
std::vector<std::string> userTrashFolders(const TrashOwner& owner);

}  // namespace qm::PutBack
