#include "core/measure/DirectoryMeasurerFolderRead.h"

#include <fcntl.h>

#include <cerrno>
#include <string_view>

#include "core/base/ErrnoDescription.h"
#include "core/base/FolderOpenFlags.h"
#include "core/catalog/L.h"
#include "core/fs/ProtectionPaths.h"
#include "core/measure/DirectoryMeasurerFolder.h"

namespace qm {
namespace {

namespace folderReadMessages = L::core::fs;
using ReadNote = DirectoryMeasurer::FolderRead::Note;

constexpr std::size_t folderReadHeartbeatEvery = 256;

bool isDeniedAccess(int error) { return error == EACCES || error == EPERM; }

ReadNote unreadableNote(LocalizedMessage reason) { return ReadNote{ReadNote::Kind::unreadable, 0, std::move(reason)}; }

// The stream of an open folder, counted in `open` while it lives.
std::shared_ptr<DirectoryStream> countedStream(FileDescriptor folder,
                                               const std::shared_ptr<std::atomic<std::size_t>>& open) {
    *open += 1;
    return std::shared_ptr<DirectoryStream>(new DirectoryStream(std::move(folder)), [open](DirectoryStream* stream) {
        delete stream;
        *open -= 1;
    });
}

}  // namespace

bool DirectoryMeasurer::FolderRead::Rules::excludes(const std::string& path) const {
    for (const std::string& excluded : excluding) {
        if (liesInside(path, excluded)) return true;
    }
    return false;
}

bool DirectoryMeasurer::FolderRead::Rules::entersFolder(const FileIdentity& identity, const std::string& path,
                                                        std::int64_t depth) const {
    return identity.fileType == FileType::directory && !identity.isDataless() && !(maxDepth && depth > *maxDepth) &&
           (excluding.empty() || !excludes(path));
}

DirectoryMeasurer::FolderRead DirectoryMeasurer::FolderRead::open(const DirectoryStream& parent, const char* name,
                                                                  std::uint64_t inode, const std::string& path,
                                                                  std::int64_t depth, const Rules& rules,
                                                                  FolderNames::Collector& names, const GoOn& goOn) {
    const auto began = std::chrono::steady_clock::now();
    FileDescriptor folder(::openat(parent.fd(), name, folderOpenFlags));
    if (!folder.isOpen()) {
        const int error = errno;
        FolderRead read;
        if (isDeniedAccess(error)) {
            read.notes.push_back(ReadNote{ReadNote::Kind::deniedFolder, 0, std::nullopt});
        } else if (error == ENOENT || error == ENOTDIR || error == ELOOP) {
            read.notes.push_back(unreadableNote(folderReadMessages::unreadableContentsChanged()));
        } else {
            read.notes.push_back(
                unreadableNote(folderReadMessages::unreadableFolderNotOpened(errnoDescription(error))));
        }
        return read;
    }
    EntryStatus opened;
    if (EntryStatus::read(folder.get(), "", opened) != 0 || opened.identity.inode != inode ||
        !opened.isOnMountOf(rules.root)) {
        FolderRead read;
        read.notes.push_back(unreadableNote(folderReadMessages::unreadableContentsChanged()));
        return read;
    }
    return list(std::move(folder), path, depth, rules, names, goOn, began);
}

DirectoryMeasurer::FolderRead DirectoryMeasurer::FolderRead::list(FileDescriptor folder, const std::string& path,
                                                                  std::int64_t depth, const Rules& rules,
                                                                  FolderNames::Collector& names, const GoOn& goOn,
                                                                  std::chrono::steady_clock::time_point began) {
    // Where the heartbeat goes: a read no longer wanted stops there, its names let go.
    const auto beat = [&](std::size_t listed) {
        rules.job.heartbeat();
        if (goOn && !goOn(listed)) {
            names.take();
            throw Stopped{};
        }
    };
    FolderRead read;
    if (!folder.isOpen()) {
        read.notes.push_back(unreadableNote(folderReadMessages::unreadableFolderNotListed()));
        return read;
    }
    const auto stream = countedStream(std::move(folder), rules.openStreams);
    bool answered = false;
    const int error = stream->forEachName([&](std::string_view name) {
        if (!answered) {
            answered = true;
            read.latency = std::chrono::steady_clock::now() - began;
        }
        names.add(name);
        if (names.size() % folderReadHeartbeatEvery == 0) beat(names.size());
    });
    if (!answered) read.latency = std::chrono::steady_clock::now() - began;
    if (error != 0) {
        read.notes.push_back(
            unreadableNote(folderReadMessages::unreadableFolderListedIncompletely(errnoDescription(error))));
    }
    read.names = names.take();

    read.identities.reserve(read.names.size());
    std::string subfolderPath;
    for (std::size_t index = 0; index < read.names.size(); ++index) {
        if ((index + 1) % folderReadHeartbeatEvery == 0) beat(read.names.size());
        EntryStatus status;
        const int statError = EntryStatus::read(stream->fd(), read.names.cString(index), status);
        if (statError == 0 && status.isOnMountOf(rules.root)) {
            if (status.identity.fileType == FileType::directory) {
                assignChildPath(subfolderPath, path, read.names[index]);
                if (rules.entersFolder(status.identity, subfolderPath, depth + 1)) {
                    read.subfolders.emplace_back(index, nullptr);
                }
            }
            read.identities.emplace_back(std::move(status.identity));
            continue;
        }
        read.identities.emplace_back(std::nullopt);
        if (statError == 0) {
            // Another mount (a volume, a bound folder) is not part of the item: never counted or entered.
            read.notes.push_back(ReadNote{ReadNote::Kind::otherVolume, index, std::nullopt});
        } else if (isDeniedAccess(statError)) {
            read.notes.push_back(ReadNote{ReadNote::Kind::deniedEntry, index, std::nullopt});
        } else if (statError == ENOENT) {
            read.notes.push_back(unreadableNote(folderReadMessages::unreadableContentsChanged()));
        } else {
            read.notes.push_back(unreadableNote(folderReadMessages::unreadableItemNotExamined()));
        }
    }
    read.stream = stream;
    read.listed = true;
    return read;
}

}  // namespace qm
