// The data folder, carried over from the product's earlier name on first start.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "core/base/FileDescriptor.h"
#include "core/fs/DirectoryStream.h"
#include "core/model/Uuid.h"
#include "core/settings/FolderCopy.h"
#include "core/settings/SettingsStore.h"

namespace qm {
namespace {

constexpr const char* kSupportFolder = "/Library/Application Support";
constexpr const char* kDataFolderName = "Quillmoor";
constexpr const char* kEarlierFolderName = "Brimfolio";
constexpr const char* kStagingPrefix = ".Quillmoor-carry-over-";

// The item's status without following a link at its name; none when nothing is there.
std::optional<struct stat> statusOf(int folder, const char* name) {
    struct stat status {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return status;
}

// Removes what a failed copy left in the staging folder: the entries of `folder`, depth first,
// without following links. Best effort: whatever cannot be removed stays.
void removeContents(int folder) {
    DirectoryStream stream(FileDescriptor(::fcntl(folder, F_DUPFD_CLOEXEC, 0)));
    std::vector<std::string> names;
    if (stream.isOpen()) stream.readNames(names);
    for (const auto& name : names) {
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(status.st_mode)) {
            const FileDescriptor child(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.isOpen()) {
                ::fchmod(child.get(), 0700);
                removeContents(child.get());
            }
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
}

// Removes the staging folder `name` in `parent`, which this run created.
void removeStagingFolder(int parent, const std::string& name) {
    const FileDescriptor staging(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (staging.isOpen()) {
        ::fchmod(staging.get(), 0700);
        removeContents(staging.get());
    }
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

std::string SettingsStore::defaultDirectoryCarryingOverLegacy(const std::string& home) {
    const std::string support = home + kSupportFolder;
    const std::string current = support + "/" + kDataFolderName;
    const std::string earlier = support + "/" + kEarlierFolderName;
    const FileDescriptor supportFolder(::open(support.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!supportFolder.isOpen() || statusOf(supportFolder.get(), kDataFolderName)) return current;
    const auto earlierStatus = statusOf(supportFolder.get(), kEarlierFolderName);
    if (!earlierStatus || !S_ISDIR(earlierStatus->st_mode)) return current;

    const std::string stagingName = kStagingPrefix + Uuid::random().text();
    try {
        copyFolder(earlier, support + "/" + stagingName);
        // Never over a data folder that appeared meanwhile.
        if (::renameat2(supportFolder.get(), stagingName.c_str(), supportFolder.get(), kDataFolderName,
                        RENAME_NOREPLACE) == 0) {
            return current;
        }
    } catch (const std::exception&) {
        // Falls through to the clean-up: the earlier folder stays usable as it is.
    }
    removeStagingFolder(supportFolder.get(), stagingName);
    return statusOf(supportFolder.get(), kDataFolderName) ? current : earlier;
}

}  // namespace qm
