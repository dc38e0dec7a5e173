#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/fs/DirectoryStream.h"
#include "core/fs/EntryStatus.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/FolderNames.h"
#include "core/measure/WalkJob.h"
#include "core/model/ContentDigest.h"
#include "core/model/FileIdentity.h"

namespace qm {

// One folder opened, listed, its entries examined and digested, by whichever of a walk's threads
// got to it first. What could not be looked at on the way is kept as notes instead of being
// counted at once: the walk applies them when it takes the folder, in its own order, so that its
// counts, gaps and denied paths never depend on which thread read what, or when.
struct DirectoryMeasurer::FolderRead {
    // One thing the reading could not look at, in the order met.
    struct Note {
        enum class Kind {
            otherVolume,   // the entry `index` lies on another mount
            deniedEntry,   // the entry `index` could not be examined for lack of permission
            deniedFolder,  // the folder itself could not be opened for lack of permission
            unreadable,    // `reason`
        };
        Kind kind;
        std::size_t index = 0;
        std::optional<LocalizedMessage> reason;
    };
    // The digest of the entries the walk records (those examined on the root's mount and not
    // excluded), under their paths relative to the root, and one past the last of them (0: none).
    // The recorder adds it once it has recorded that last one: the digest is a sum, so a walk's
    // is the same whichever thread digested what, and a walk stopped midway has the digest of
    // the entries it recorded.
    struct Digested {
        ContentDigest digest;
        std::size_t end = 0;

        // Adds the digest's words, not its count, to those of `total`.
        void addWordsTo(ContentDigest& total) const {
            total.a += digest.a;
            total.b += digest.b;
            total.c += digest.c;
            total.d += digest.d;
        }
    };
    // A folder of the walk waiting to be read, being read, read, or taken by the walk
    // (DirectoryMeasurerSubfolder.h).
    struct Subfolder;

    // What every folder of one walk is read under; shared read-only by the walk's threads.
    struct Rules {
        const EntryStatus& root;                    // entries on another mount are not examined further
        const std::vector<std::string>& excluding;  // in the walk's normal form
        std::optional<std::int64_t> maxDepth;
        WalkJob& job;                   // beaten every 256 names, so that one huge folder never looks stalled
        std::size_t relativeStart = 0;  // see Folder::relativeStart
        // Whether a folder's descriptor stays open until the walk is done with the folder (the
        // walk reads links through it); otherwise it closes once its subfolders are open.
        bool keepsStreams = false;
        // The walk's folder descriptors open at this moment, on every thread.
        std::shared_ptr<std::atomic<std::size_t>> openStreams = std::make_shared<std::atomic<std::size_t>>(0);

        // Whether `path` lies inside one of the excluded paths.
        bool excludes(const std::string& path) const;
        // Whether the walk enters the entry at `path`, found at `depth` (its folder's depth + 1): a
        // folder that is not cloud-only, not excluded and not beyond the depth limit.
        bool entersFolder(const FileIdentity& identity, const std::string& path, std::int64_t depth) const;
    };

    // Open while the folder's entries may still be examined or opened through it; none when the
    // folder could not be opened or listed (the notes say why), and once its subfolders hold it
    // unless the rules keep streams.
    std::shared_ptr<const DirectoryStream> stream;
    bool listed = false;
    // From the start of the opening to the first names read: how long the disk took to answer.
    std::chrono::steady_clock::duration latency{};
    // In the order the file system gave them, each with its identity once examined: none when
    // the entry could not be examined or lies on another mount.
    FolderNames names;
    std::vector<Note> notes;
    Digested digested;
    // The entries the walk will enter (Rules::entersFolder), by index; the subfolder is made when
    // the folder is queued for reading (Readers::queue).
    std::vector<std::pair<std::size_t, std::shared_ptr<Subfolder>>> subfolders;

    bool isListed() const { return listed; }

    // Asked every 256 entries, with the number of names this read has listed so far: false once
    // the read is no longer wanted, which then ends by throwing Stopped. Empty: it always goes on.
    using GoOn = std::function<bool(std::size_t listed)>;
    struct Stopped {};
    // Runs piece(0) to piece(pieces - 1), each once, on the calling thread and on whichever of the
    // walk's threads are free meanwhile, and returns once every piece begun has run. `goOn` is
    // asked on the calling thread after each of its own pieces; once it says no, the pieces not
    // begun are left undone and false is returned. Empty: the calling thread runs them all.
    using Together = std::function<bool(std::size_t pieces, const std::function<void(std::size_t)>& piece,
                                        const std::function<bool()>& goOn)>;
    // The entries examined as one piece: a huge folder's pieces are examined on several threads.
    static constexpr std::size_t examinedPerPiece = 256;

    // Lists the open folder `folder` at `path` (at `depth`), opened from `began` on, and examines
    // each entry relative to it; `names` is the calling thread's and keeps its memory from folder
    // to folder.
    // Its entries are examined piece by piece through `together`.
    static FolderRead list(FileDescriptor folder, const std::string& path, std::int64_t depth, const Rules& rules,
                           FolderNames::Collector& names, const GoOn& goOn, const Together& together,
                           std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now());
    // Opens the entry `name` (known as `inode`) of the open folder `parent`, checks that it is
    // that folder on the root's mount, and lists it.
    static FolderRead open(const DirectoryStream& parent, const char* name, std::uint64_t inode,
                           const std::string& path, std::int64_t depth, const Rules& rules,
                           FolderNames::Collector& names, const GoOn& goOn, const Together& together);
};

}  // namespace qm
