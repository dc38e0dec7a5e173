/*
 * Walks what is left of an item with an explicit stack instead of recursion, and counts the
 * entries that are not unchanged reviewed folders. One shared relative path grows and shrinks with
 * the walk and serves as the key into the manifest.
 */
#include "core/removal/KeptEntryCount.h"

#include <utility>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/fs/DirectoryStream.h"
#include "core/removal/FolderForRemoval.h"

namespace qm {

std::int64_t countKeptEntries(int parentFd, const std::string& name, const EntryStatus& top, const Manifest& manifest) {
    // Depth first, one open folder per level, as the removal itself walks.
    struct Level {
        FileDescriptor fd;
        std::vector<std::string> names;
        std::size_t next = 0;
        std::size_t parentLength = 0;  // of `relative` without this folder's name
    };
    std::vector<Level> stack;
    std::string relative;
    // Opens a folder, reads its names and pushes it as the new top level. Only the item itself is
    // compared with `top` here; folders below were checked against the manifest by the caller.
    const auto enter = [&](int folderFd, const char* entry, bool isItem) {
        FileDescriptor fd(openFolderForRemoval(folderFd, entry, top));
        EntryStatus opened;
        if (!fd.isOpen() || (isItem && (EntryStatus::read(fd.get(), "", opened) != 0 ||
                                        !opened.identity.isUnchangedForRemoval(top.identity)))) {
            return false;
        }
        Level level{std::move(fd), {}, 0, 0};
        DirectoryStream::readNamesOf(level.fd.get(), level.names);
        stack.push_back(std::move(level));
        return true;
    };
    if (!enter(parentFd, name.c_str(), true)) return 0;
    std::int64_t kept = 0;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.names.size()) {
            // Leaving a folder cuts its name off again: after "a/b" the stored length 1 brings
            // back "a".
            relative.resize(level.parentLength);
            stack.pop_back();
            continue;
        }
        const std::string& entry = level.names[level.next++];
        const std::size_t parentLength = relative.size();
        relative += (relative.empty() ? "" : "/") + entry;
        EntryStatus status;
        const int folderFd = level.fd.get();
        if (EntryStatus::read(folderFd, entry.c_str(), status) == 0) {
            const auto reviewed = manifest.find(relative);
            const bool isReviewedFolder = status.identity.fileType == FileType::directory && status.isOnMountOf(top) &&
                                          reviewed != manifest.end() &&
                                          status.identity.isUnchangedForRemoval(reviewed->second);
            // A new or changed folder counts once and is not entered, so its contents add nothing.
            if (!isReviewedFolder) ++kept;
            // Entering pushes onto the stack, which may reallocate it, so `level` and `entry` must
            // not be used after this call.
            if (isReviewedFolder && enter(folderFd, entry.c_str(), false)) {  // may move `level`
                stack.back().parentLength = parentLength;
                continue;
            }
        }
        relative.resize(parentLength);
    }
    return kept;
}

}  // namespace qm
