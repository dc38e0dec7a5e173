#include "core/fs/ListDirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "core/base/CanonicalOrder.h"
#include "core/fs/DirectoryStream.h"
#include "core/fs/EntryStatus.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/PathPolicy.h"

namespace qm {

namespace {

constexpr int listedFolderOpenFlags = O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC;

// The path of the folder's entries without their names: a trailing "/" only for the root.
std::string prefixOf(const std::string& folder) { return folder == "/" ? "/" : folder + "/"; }

// The entries by path in canonical form, equal forms by their bytes.
std::vector<MeasuredEntry> canonicallySorted(std::vector<MeasuredEntry> unsorted) {
    struct Keyed {
        std::string key;  // the path in canonical form
        MeasuredEntry entry;
    };
    std::vector<Keyed> listed;
    listed.reserve(unsorted.size());
    for (MeasuredEntry& entry : unsorted) listed.push_back({canonicalForm(entry.path), std::move(entry)});
    std::sort(listed.begin(), listed.end(), [](const Keyed& first, const Keyed& second) {
        return first.key != second.key ? first.key < second.key : first.entry.path < second.entry.path;
    });
    std::vector<MeasuredEntry> entries;
    entries.reserve(listed.size());
    for (Keyed& keyed : listed) entries.push_back(std::move(keyed.entry));
    return entries;
}

// The type a listing names for an entry, where it names one the walk can take as it is.
std::optional<FileType> listedType(unsigned char type) {
    switch (type) {
        case DT_REG:
            return FileType::regular;
        case DT_LNK:
            return FileType::symlink;
        case DT_FIFO:
        case DT_SOCK:
        case DT_CHR:
        case DT_BLK:
            return FileType::other;
        default:
            return std::nullopt;  // a folder, or not said: examined
    }
}

}  // namespace

std::vector<MeasuredEntry> listDirectory(const std::string& path) {
    // Normal form first: a trailing "/" would make the kernel follow a link at the path.
    const auto folder = PathPolicy::normalized(path);
    if (!folder) throw FileSystemError::invalidPath(path);
    FileDescriptor descriptor(::open(folder->c_str(), listedFolderOpenFlags));
    if (!descriptor.isOpen()) throw FileSystemError::fromErrno(errno, path);
    DirectoryStream stream(std::move(descriptor));
    if (!stream.isOpen()) throw FileSystemError::fromErrno(errno, path);

    std::vector<std::string> names;
    if (const int error = stream.readNames(names); error != 0) throw FileSystemError::fromErrno(error, path);

    const std::string prefix = prefixOf(*folder);
    std::vector<MeasuredEntry> listed;
    listed.reserve(names.size());
    for (const std::string& name : names) {
        EntryStatus status;
        if (EntryStatus::read(stream.fd(), name.c_str(), status) != 0) continue;
        listed.push_back(MeasuredEntry{prefix + name, std::move(status.identity)});
    }
    return canonicallySorted(std::move(listed));
}

FolderListing listFolderTypes(int parent, const std::string& name, const std::string& path) {
    FileDescriptor folder(::openat(parent, name.c_str(), listedFolderOpenFlags));
    if (!folder.isOpen()) throw FileSystemError::fromErrno(errno, path);

    const std::string prefix = prefixOf(path);
    std::vector<MeasuredEntry> listed;
    const int error =
        DirectoryStream::forEachEntryOf(folder.get(), [&](std::string_view listedName, unsigned char type) {
            // The name is followed by a NUL while the call lasts, so it can be examined as it is.
            FileIdentity identity;
            if (const auto known = listedType(type)) {
                identity.fileType = *known;
            } else {
                EntryStatus status;
                if (EntryStatus::read(folder.get(), listedName.data(), status) != 0) return;
                identity = std::move(status.identity);
            }
            std::string entryPath = prefix;
            entryPath.append(listedName);
            listed.push_back(MeasuredEntry{std::move(entryPath), std::move(identity)});
        });
    if (error != 0) throw FileSystemError::fromErrno(error, path);
    return FolderListing{std::move(folder), canonicallySorted(std::move(listed))};
}

}  // namespace qm
