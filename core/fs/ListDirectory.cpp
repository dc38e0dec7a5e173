#include "core/fs/ListDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "core/base/CanonicalOrder.h"
#include "core/fs/DirectoryStream.h"
#include "core/fs/EntryStatus.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/PathPolicy.h"

namespace qm {

std::vector<MeasuredEntry> listDirectory(const std::string& path) {
    // Normal form first: a trailing "/" would make the kernel follow a link at the path.
    const auto folder = PathPolicy::normalized(path);
    if (!folder) throw FileSystemError::invalidPath(path);
    FileDescriptor descriptor(::open(folder->c_str(), O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.isOpen()) throw FileSystemError::fromErrno(errno, path);
    DirectoryStream stream(std::move(descriptor));
    if (!stream.isOpen()) throw FileSystemError::fromErrno(errno, path);

    std::vector<std::string> names;
    if (const int error = stream.readNames(names); error != 0) throw FileSystemError::fromErrno(error, path);

    const std::string prefix = *folder == "/" ? "/" : *folder + "/";
    struct Keyed {
        std::string key;  // the path in canonical form
        MeasuredEntry entry;
    };
    std::vector<Keyed> listed;
    listed.reserve(names.size());
    for (const std::string& name : names) {
        EntryStatus status;
        if (EntryStatus::read(stream.fd(), name.c_str(), status) != 0) continue;
        std::string entryPath = prefix + name;
        listed.push_back({canonicalForm(entryPath), MeasuredEntry{std::move(entryPath), std::move(status.identity)}});
    }
    std::sort(listed.begin(), listed.end(), [](const Keyed& first, const Keyed& second) {
        return first.key != second.key ? first.key < second.key : first.entry.path < second.entry.path;
    });

    std::vector<MeasuredEntry> entries;
    entries.reserve(listed.size());
    for (Keyed& keyed : listed) entries.push_back(std::move(keyed.entry));
    return entries;
}

}  // namespace qm
