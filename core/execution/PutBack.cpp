/*
 * Lists the items that saved reports say went to the Trash, judges whether each can return, and
 * moves one back. Items from trashedItems go through state, whose results keepLatestMoveReady then
 * corrects for repeated moves of the same file. putBack doesn't rely on an earlier answer: it
 * calls state again, opens both folders and renames between their descriptors. The recorded
 * identity ties these steps together, and an item without one never becomes ready.
 */
#include "core/execution/PutBack.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "core/base/FileDescriptor.h"
#include "core/base/NameText.h"
#include "core/execution/PutBackError.h"
#include "core/execution/PutBackMoveTestHook.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/FolderChain.h"
#include "core/fs/PathPolicy.h"
#include "core/fs/ProtectionPaths.h"
#include "core/fs/SafePath.h"
#include "core/fs/VolumeLayout.h"

namespace qm::PutBack {

namespace {

using State = PutBackState;

// The normal form of a path that names an item: none for a refused path and for "/".
std::optional<std::string> itemPath(const std::string& path) {
    auto normal = PathPolicy::normalized(path);
    if (!normal || *normal == "/") return std::nullopt;
    return normal;
}

// For "/a/b" the last slash is at 2 and the result is "b". Without a slash, npos + 1 wraps to 0
// and the whole text is returned.
std::string lastOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool isNotFound(const FileSystemError& error) {
    return std::holds_alternative<FileSystemError::NotFound>(error.value());
}

// The parent folder must equal a Trash folder, so with "/h/.Trash" the path "/h/.Trash/a" passes
// and "/h/.Trash/a/b" does not. Both sides are folded the same way before they are compared. A
// Trash folder that has no normal form, or is "/", matches nothing.
bool liesInTrash(const std::string& trashPath, const std::vector<std::string>& trashFolders) {
    const auto folder = foldingDataVolume(parentFolderPath(trashPath));
    return std::any_of(trashFolders.begin(), trashFolders.end(), [&](const std::string& trash) {
        const auto normal = PathPolicy::normalized(trash);
        return normal && *normal != "/" && foldingDataVolume(*normal) == folder;
    });
}

// A root allows itself and what lies below it. The added slash keeps "/a/bc" from passing under
// the root "/a/b"; "/" needs its own test because adding a slash would give "//". An empty list
// allows nothing.
bool isAllowed(const std::string& path, const std::vector<std::string>& roots) {
    const auto folded = foldingDataVolume(path);
    return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
        const auto normal = PathPolicy::normalized(foldingDataVolume(root));
        return normal && (*normal == "/" || *normal == folded || folded.starts_with(*normal + "/"));
    });
}

State unreadable(const std::exception& error) { return State{State::Unreadable{LocalizedMessage::describing(error)}}; }

// Nothing stands at the original path: whether its folder is still there, a folder, and reached
// without a link.
State folderState(const std::string& original, const std::string& root) {
    const auto parent = parentFolderPath(original);
    try {
        const auto identity = lstatIdentity(parent);
        // Links are tested first: lstat reports a link as its own type, so the next line would
        // otherwise call it a missing folder.
        if (identity.fileType == FileType::symlink) return State{State::UnsafeFolder{parent}};
        if (identity.fileType != FileType::directory) return State{State::FolderMissing{}};
    } catch (const FileSystemError& error) {
        if (isNotFound(error)) return State{State::FolderMissing{}};
        return unreadable(error);
    }
    try {
        // The lstat above judged only the last component; this looks for links among the folders
        // leading to it.
        if (const auto link = PathPolicy::symlinkedComponent(parent, root)) return State{State::UnsafeFolder{*link}};
    } catch (const std::exception& error) {
        return unreadable(error);
    }
    return State{State::Ready{}};
}

}  // namespace

std::vector<TrashedItem> trashedItems(const std::vector<AuditReport>& reports) {
    std::vector<TrashedItem> items;
    for (const auto& report : reports) {
        std::map<CandidateID, const PlanItem*> planItems;
        // The map points into the report's own plan, which outlives it. If an id occurs twice,
        // emplace keeps the first item.
        for (const auto& planItem : report.plan.items) planItems.emplace(planItem.id, &planItem);
        for (const auto& result : report.execution.results) {
            const auto* moved = std::get_if<ItemOutcome::MovedToTrash>(&result.outcome.value);
            if (!moved) continue;
            TrashedItem item{report.id,       report.createdAt, result.id,    result.name.english, result.location,
                             moved->location, std::nullopt,     std::nullopt, result.finishedAt};
            // A result with no plan item is still listed, but without an identity, so state
            // answers Unverifiable for it.
            if (const auto found = planItems.find(result.id); found != planItems.end()) {
                item.identity = found->second->identity;
                item.estimatedBytes = found->second->estimatedBytes;
            }
            items.push_back(std::move(item));
        }
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const TrashedItem& a, const TrashedItem& b) { return a.movedAt > b.movedAt; });
    return items;
}

PutBackState state(const TrashedItem& item, const std::string& root, const std::vector<std::string>& trashFolders) {
    if (!item.identity) return State{State::Unverifiable{}};
    const auto trash = itemPath(item.trashPath);
    const auto original = itemPath(item.originalPath);
    if (!trash || !original || !liesInTrash(*trash, trashFolders)) return State{State::Unverifiable{}};
    try {
        // The Trash entry is judged before the original path, so a replaced entry reads Changed
        // even when the original path is occupied too.
        if (!lstatIdentity(*trash).matches(*item.identity)) return State{State::Changed{}};
    } catch (const FileSystemError& error) {
        if (!isNotFound(error)) return unreadable(error);
        // The entry has left the Trash. The recorded identity at the original path means the item
        // is already back; another file there, or none, means it is simply gone from the Trash.
        const auto back = lstatIdentityIfPresent(*original);
        return back && back->matches(*item.identity) ? State{State::BackInPlace{}} : State{State::NotInTrash{}};
    }
    try {
        // Only success or failure counts here. lstat doesn't follow links, so even a dangling link
        // occupies the path.
        lstatIdentity(*original);
        return State{State::OriginalOccupied{}};
    } catch (const FileSystemError& error) {
        // A folder on the way that is no longer a folder leaves nothing there either; the folder
        // check below names it.
        if (!isNotFound(error) && !std::holds_alternative<FileSystemError::NotADirectory>(error.value())) {
            return unreadable(error);
        }
    }
    return folderState(*original, root);
}

void keepLatestMoveReady(const std::vector<TrashedItem>& items, std::map<std::string, PutBackState>& states) {
    // The identities moved to each Trash path, latest first.
    std::map<std::string, std::vector<const FileIdentity*>> movedTo;
    for (const TrashedItem& item : items) {
        if (!item.identity) continue;
        std::vector<const FileIdentity*>& moved = movedTo[item.trashPath];
        const bool later = std::any_of(moved.begin(), moved.end(), [&item](const FileIdentity* identity) {
            return identity->matches(*item.identity);
        });
        // If two items share a Trash path and an identity, the first one met is remembered and the
        // second is the earlier move. A different identity at the same path is remembered beside
        // it, and that item's state is left as it is.
        if (!later) {
            moved.push_back(&*item.identity);
            continue;
        }
        const auto found = states.find(item.id());
        // States other than Ready keep their more exact reason, and items without an entry in the
        // map are skipped.
        if (found != states.end() && found->second.is<State::Ready>()) found->second = State{State::NotInTrash{}};
    }
}

void putBack(const TrashedItem& item, const std::vector<std::string>& allowedRoots, const std::string& root,
             const std::vector<std::string>& trashFolders) {
    const auto original = PathPolicy::normalized(item.originalPath);
    if (!original) throw FileSystemError::invalidPath(item.originalPath);
    if (!isAllowed(*original, allowedRoots)) throw PutBackError::outsideAllowedRoots(*original);
    // Ready also proves that the Trash path has a normal form and that the identity is present,
    // which the dereferences below depend on. An original path of "/" can get past the checks
    // above, but state refuses it as Unverifiable.
    if (auto now = state(item, root, trashFolders); !now.is<State::Ready>())
        throw PutBackError::notReady(std::move(now));

    // Both folders are reached from the root one component at a time, never through a link, and
    // the entry and its destination are named only relative to them from here on.
    const auto trash = *itemPath(item.trashPath);
    const auto trusted = PathPolicy::normalized(root).value_or("/");
    FileDescriptor trashFolder;
    try {
        trashFolder = openFolderChain(parentFolderPath(trash), trusted);
    } catch (const FileSystemError& error) {
        // Only a link on the way to the Trash folder is wrapped as a PutBackError; other failures
        // pass through unchanged. For the original folder below, every FileSystemError is wrapped.
        if (std::holds_alternative<FileSystemError::IsSymlink>(error.value())) throw PutBackError::fileSystem(error);
        throw;
    }
    FileDescriptor originalFolder;
    try {
        originalFolder = openFolderChain(parentFolderPath(*original), trusted);
    } catch (const FileSystemError& error) {
        throw PutBackError::fileSystem(error);
    }
    // The entry can be exchanged between any check by name and the move, so the move comes first
    // and what arrived is checked; anything else goes back to the Trash, replacing nothing there.
    PutBackMoveTestHook::reached(PutBackMoveTestHook::Step::move);
    // RENAME_NOREPLACE makes the kernel test the destination and move in one step, so a file
    // created there since state looked is not overwritten but gives EEXIST.
    if (::renameat2(trashFolder.get(), lastOf(trash).c_str(), originalFolder.get(), lastOf(*original).c_str(),
                    RENAME_NOREPLACE) != 0) {
        // Saved at once, because later calls may overwrite errno.
        const int code = errno;
        if (code == EPERM || code == EACCES) throw PutBackError::notReady(State{State::NotPermitted{}});
        if (code == EEXIST) throw PutBackError::notReady(State{State::OriginalOccupied{}});
        throw PutBackError::fileSystem(FileSystemError::fromErrno(code, *original));
    }
    // Read through the open folder descriptor, so this looks in the very folder the rename moved
    // into, even if its path now leads elsewhere.
    if (fstatatIdentity(originalFolder.get(), lastOf(*original), *original).matches(*item.identity)) return;
    PutBackMoveTestHook::reached(PutBackMoveTestHook::Step::moveBack);
    if (::renameat2(originalFolder.get(), lastOf(*original).c_str(), trashFolder.get(), lastOf(trash).c_str(),
                    RENAME_NOREPLACE) != 0) {
        throw PutBackError::fileSystem(FileSystemError::strayEntry(trash, *original));
    }
    // Reached only once the wrong entry is back under its Trash name.
    throw PutBackError::notReady(State{State::Changed{}});
}

std::vector<std::string> userTrashFolders(const TrashOwner& owner) {
    std::vector<std::string> folders{owner.home + "/.Trash"};
    for (const auto& volume : VolumeLayout::mountedVolumes()) {
        // The root volume contributes an empty prefix, giving "/.Trashes/501" for uid 501 instead
        // of "//.Trashes/501". Whether the folders exist is not checked.
        folders.push_back((volume.mountPoint == "/" ? std::string() : volume.mountPoint) + "/.Trashes/" +
                          std::to_string(owner.uid));
    }
    return folders;
}

}  // namespace qm::PutBack
