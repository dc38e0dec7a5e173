/*
 * Lists a folder with getdents64 in one loop, readEntries, in which the public readers all end,
 * each passing its own callback. The loop starts at the descriptor's current position and never
 * rewinds, so a second reading of the same descriptor goes on from where the first stopped.
 */
#include "core/fs/DirectoryStream.h"

#include <dirent.h>

#include <cerrno>
#include <string_view>
#include <utility>

namespace qm {
namespace {

constexpr std::size_t bufferBytes = 32768;

bool isDotOrDotDot(const char* name) {
    // The checks stop at the first NUL, so "." is settled before name[2] is read, while ".a" and
    // "..a" are kept.
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

int readEntries(int folderFd, const std::function<void(std::string_view, unsigned char)>& each) {
    // On the stack: one folder's names are read in one call, so no stream needs a buffer of its own.
    alignas(dirent64) char buffer[bufferBytes];
    while (true) {
        const ssize_t count = ::getdents64(folderFd, buffer, sizeof buffer);
        if (count < 0) {
            // An interrupted call is repeated; other errors end the listing, after names already
            // passed to `each`.
            if (errno == EINTR) continue;
            return errno;
        }
        if (count == 0) return 0;
        for (ssize_t offset = 0; offset < count;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            // Records vary in length: one of 24 bytes at offset 0 puts the next at 24.
            offset += entry->d_reclen;
            if (!isDotOrDotDot(entry->d_name)) each(entry->d_name, entry->d_type);
        }
    }
}

}  // namespace

DirectoryStream::DirectoryStream(FileDescriptor folder) : folder_(std::move(folder)) {}

int DirectoryStream::readNames(std::vector<std::string>& names, const std::function<void(std::size_t)>& afterEach) {
    if (!folder_.isOpen()) return EBADF;
    return readNamesOf(folder_.get(), names, afterEach);
}

int DirectoryStream::readNamesOf(int folderFd, std::vector<std::string>& names,
                                 const std::function<void(std::size_t)>& afterEach) {
    // Counts this call's names only: if `names` already holds five, the first `afterEach` still
    // gets 1.
    std::size_t kept = 0;
    return readEntries(folderFd, [&](std::string_view name, unsigned char) {
        names.emplace_back(name);
        ++kept;
        if (afterEach) afterEach(kept);
    });
}

int DirectoryStream::forEachName(const std::function<void(std::string_view)>& each) {
    if (!folder_.isOpen()) return EBADF;
    return readEntries(folder_.get(), [&each](std::string_view name, unsigned char) { each(name); });
}

int DirectoryStream::forEachEntryOf(int folderFd, const std::function<void(std::string_view, unsigned char)>& each) {
    return readEntries(folderFd, each);
}

}  // namespace qm
