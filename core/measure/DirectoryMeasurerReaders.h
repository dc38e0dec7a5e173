#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/DirectoryMeasurerFolderRead.h"
#include "core/measure/DirectoryMeasurerSubfolder.h"
#include "core/measure/FolderNames.h"

namespace qm {

// Reads a walk's folders ahead of it on threads of their own, over a shared set of the folders
// found and not yet read, each reached through its parent's open descriptor. The walk itself
// still takes every folder in its own order (take); a thread always reads the waiting folder the
// walk will take first, and holds back while the walk lags 128 folders or 65,536 entries behind,
// so the memory and descriptors held stay bounded. With one thread, or before start(), the walk
// reads every folder itself. Used by one walk thread; the reading threads are its own.
class DirectoryMeasurer::Readers {
public:
    using Subfolder = FolderRead::Subfolder;

    static constexpr std::size_t maxFoldersAhead = 128;
    static constexpr std::size_t maxEntriesAhead = 65536;

    // `rules` outlives the readers; `lowIO` is the walk's.
    Readers(const FolderRead::Rules& rules, bool lowIO);
    // Stops the reading threads, dropping what they have not read, and waits for them.
    ~Readers();
    Readers(const Readers&) = delete;
    Readers& operator=(const Readers&) = delete;

    // Starts `threads` - 1 reading threads, once; as many as can start when the system refuses more.
    void start(std::size_t threads);
    // Lists the walk's open root folder at `path` on this thread and queues its subfolders.
    FolderRead readRoot(FileDescriptor folder, const std::string& path);
    // The subfolder's read, which the walk takes now: read on this thread when no thread has
    // begun it; otherwise this thread reads other waiting folders meanwhile, or waits. Rethrows
    // what stopped a thread reading it.
    FolderRead take(const std::shared_ptr<Subfolder>& subfolder);

private:
    struct EarlierInWalk {
        bool operator()(const std::shared_ptr<Subfolder>& a, const std::shared_ptr<Subfolder>& b) const {
            return a->order < b->order;
        }
    };

    // Makes the subfolders of `read` (the folder at `path`, `depth`, place `order`) and queues them.
    void queue(FolderRead& read, const std::vector<std::uint32_t>& order, const std::string& path, std::int64_t depth);
    // The waiting folder the walk takes first, now being read; null when there is none or the
    // walk lags too far behind. Called with the lock held.
    std::shared_ptr<Subfolder> claimNext();
    // Reads a claimed folder ahead of the walk and keeps the read (or what stopped it) for take().
    void readAhead(Subfolder& subfolder, FolderNames::Collector& names);
    FolderRead readNow(Subfolder& subfolder, FolderNames::Collector& names);
    // Whether the reading threads hold back: the scan is paused, or the walk cancelled.
    bool heldBack() const;
    void serve();

    const FolderRead::Rules& rules_;
    const bool lowIO_;
    FolderNames::Collector names_;  // the walk thread's
    std::vector<std::thread> reading_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::shared_ptr<Subfolder>, EarlierInWalk> waiting_;
    std::size_t foldersAhead_ = 0;  // claimed ahead of the walk and not yet taken
    std::size_t entriesAhead_ = 0;  // the entries of those read
    bool stopping_ = false;
};

}  // namespace qm
