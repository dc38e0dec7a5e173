#include "core/measure/DirectoryMeasurerFolderRead.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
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

// The stream of an open folder, counted in `open` while it lives; one allocation a folder.
std::shared_ptr<DirectoryStream> countedStream(FileDescriptor folder,
                                               const std::shared_ptr<std::atomic<std::size_t>>& open) {
    struct Counted {
        DirectoryStream stream;
        std::shared_ptr<std::atomic<std::size_t>> open;
        Counted(FileDescriptor folder, std::shared_ptr<std::atomic<std::size_t>> counter)
            : stream(std::move(folder)), open(std::move(counter)) {
            *open += 1;
        }
        ~Counted() { *open -= 1; }
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
    };
    auto counted = std::make_shared<Counted>(std::move(folder), open);
    return std::shared_ptr<DirectoryStream>(counted, &counted->stream);
}

// What the examination of some of a folder's entries found beside their identities.
struct Examined {
    std::vector<ReadNote> notes;
    std::vector<std::pair<std::size_t, std::shared_ptr<DirectoryMeasurer::FolderRead::Subfolder>>> subfolders;
    DirectoryMeasurer::FolderRead::Digested digested;
};

// Digests the entries `begin` to `end` (excluded) of `read`, the folder at `path`, that the walk
// records, into `digested`.
void digest(const DirectoryMeasurer::FolderRead& read, std::size_t begin, std::size_t end, const std::string& path,
            const DirectoryMeasurer::FolderRead::Rules& rules, DirectoryMeasurer::FolderRead::Digested& digested) {
    thread_local ChildPathBuffer childPaths;  // keeps its memory from folder to folder
    childPaths.startFolder(path);
    for (std::size_t index = begin; index < end; ++index) {
        const std::optional<FileIdentity>& identity = read.names.identity(index);
        if (!identity) continue;
        const std::string& childPath = childPaths.of(read.names[index]);
        if (!rules.excluding.empty() && rules.excludes(childPath)) continue;
        digested.digest.add(std::string_view(childPath).substr(rules.relativeStart), *identity);
        digested.end = index + 1;
    }
}

// Adds the digest of a later piece of a folder to that of the pieces before it.
void addDigested(DirectoryMeasurer::FolderRead::Digested& into, const DirectoryMeasurer::FolderRead::Digested& piece) {
    piece.addWordsTo(into.digest);
    into.digest.count += piece.digest.count;
    if (piece.end != 0) into.end = piece.end;
}

// Examines the entries `begin` to `end` (excluded) of the folder open at `folder` at `path`, of
// `depth`, into their places beside the names of `read`, and the rest into `found`, and then
// digests them: after the system calls, all of them, since digesting between them would take
// turns with the kernel over the processor's caches.
void examine(DirectoryMeasurer::FolderRead& read, int folder, std::size_t begin, std::size_t end,
             const std::string& path, std::int64_t depth, const DirectoryMeasurer::FolderRead::Rules& rules,
             Examined& found) {
    thread_local std::string subfolderPath;         // keeps its memory from folder to folder
    thread_local std::vector<std::size_t> entered;  // the same
    entered.clear();
    for (std::size_t index = begin; index < end; ++index) {
        EntryStatus status;
        const int statError = EntryStatus::read(folder, read.names.cString(index), status);
        if (statError == 0 && status.isOnMountOf(rules.root)) {
            if (status.identity.fileType == FileType::directory) {
                assignChildPath(subfolderPath, path, read.names[index]);
                if (rules.entersFolder(status.identity, subfolderPath, depth + 1)) entered.push_back(index);
            }
            read.names.identity(index) = std::move(status.identity);
        } else if (statError == 0) {
            // Another mount (a volume, a bound folder) is not part of the item: never counted or entered.
            found.notes.push_back(ReadNote{ReadNote::Kind::otherVolume, index, std::nullopt});
        } else if (isDeniedAccess(statError)) {
            found.notes.push_back(ReadNote{ReadNote::Kind::deniedEntry, index, std::nullopt});
        } else if (statError == ENOENT) {
            found.notes.push_back(unreadableNote(folderReadMessages::unreadableContentsChanged()));
        } else {
            found.notes.push_back(unreadableNote(folderReadMessages::unreadableItemNotExamined()));
        }
    }
    // The folders found in one block, however many there are.
    found.subfolders.reserve(found.subfolders.size() + entered.size());
    for (const std::size_t index : entered) found.subfolders.emplace_back(index, nullptr);
    digest(read, begin, end, path, rules, found.digested);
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
                                                                  FolderNames::Collector& names, const GoOn& goOn,
                                                                  const Together& together) {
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
    return list(std::move(folder), path, depth, rules, names, goOn, together, began);
}

DirectoryMeasurer::FolderRead DirectoryMeasurer::FolderRead::list(FileDescriptor folder, const std::string& path,
                                                                  std::int64_t depth, const Rules& rules,
                                                                  FolderNames::Collector& names, const GoOn& goOn,
                                                                  const Together& together,
                                                                  std::chrono::steady_clock::time_point began) {
    // Where the heartbeat goes: a read no longer wanted stops there, its names let go.
    const auto beat = [&](std::size_t namesListed) {
        rules.job.heartbeat();
        if (goOn && !goOn(namesListed)) {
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
    struct Listing {
        FolderRead& read;
        FolderNames::Collector& names;
        const decltype(beat)& heartbeat;
        std::chrono::steady_clock::time_point began;
        bool answered = false;
    } listing{read, names, beat, began};
    // One capture: a callback holding a reference for each of these would make std::function
    // allocate for every folder.
    const int error = stream->forEachName([&listing](std::string_view name) {
        if (!listing.answered) {
            listing.answered = true;
            listing.read.latency = std::chrono::steady_clock::now() - listing.began;
        }
        listing.names.add(name);
        if (listing.names.size() % folderReadHeartbeatEvery == 0) listing.heartbeat(listing.names.size());
    });
    if (!listing.answered) read.latency = std::chrono::steady_clock::now() - began;
    if (error != 0) {
        read.notes.push_back(
            unreadableNote(folderReadMessages::unreadableFolderListedIncompletely(errnoDescription(error))));
    }
    read.names = names.take();

    const std::size_t count = read.names.size();
    const std::size_t pieces = (count + examinedPerPiece - 1) / examinedPerPiece;
    if (pieces <= 1) {
        // Most folders: one piece, found straight into the read.
        Examined found{std::move(read.notes), {}, {}};
        examine(read, stream->fd(), 0, count, path, depth, rules, found);
        if (count == examinedPerPiece) rules.job.heartbeat();
        read.notes = std::move(found.notes);
        read.subfolders = std::move(found.subfolders);
        read.digested = found.digested;
        read.stream = stream;
        read.listed = true;
        return read;
    }
    std::vector<Examined> examined(pieces);
    const auto piece = [&](std::size_t at) {
        const std::size_t begin = at * examinedPerPiece;
        const std::size_t end = std::min(count, begin + examinedPerPiece);
        examine(read, stream->fd(), begin, end, path, depth, rules, examined[at]);
        if (end - begin == examinedPerPiece) rules.job.heartbeat();
    };
    const auto goesOn = [&] { return !goOn || goOn(count); };
    if (together && pieces > 1) {
        if (!together(pieces, piece, goesOn)) throw Stopped{};
    } else {
        for (std::size_t at = 0; at < pieces; ++at) {
            piece(at);
            if (at + 1 < pieces && !goesOn()) throw Stopped{};
        }
    }
    // In the order of the entries, as if examined one after the other.
    for (Examined& found : examined) {
        std::move(found.notes.begin(), found.notes.end(), std::back_inserter(read.notes));
        std::move(found.subfolders.begin(), found.subfolders.end(), std::back_inserter(read.subfolders));
        addDigested(read.digested, found.digested);
    }
    read.stream = stream;
    read.listed = true;
    return read;
}

}  // namespace qm
