#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
// so the memory and descriptors held stay bounded, and once the folders listed hold as many
// entries as the walk may take. A thread stops a read midway when the walk stops, is paused,
// cancelled or given up, or the budget is listed, and leaves the folder waiting as it was. With one thread, or before start(), the walk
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

    // Starts `threads` - 1 reading threads, once; `entryBudget` is the most entries the walk takes,
    // when it has a limit. Never throws: when the system refuses a thread the walk goes on with
    // those that started, and with none it reads every folder itself, as single-threaded.
    void start(std::size_t threads, std::optional<std::int64_t> entryBudget);
    // Lists the walk's open root folder at `path` on this thread and queues its subfolders.
    // Throws CancellationError when the walk is cancelled or given up during the read, as take() does.
    FolderRead readRoot(FileDescriptor folder, const std::string& path);
    // The subfolder's read, which the walk takes now: read on this thread when no thread has
    // begun it; otherwise this thread reads other waiting folders meanwhile, or waits. Rethrows
    // what stopped a thread reading it; throws CancellationError as readRoot() does.
    FolderRead take(const std::shared_ptr<Subfolder>& subfolder);

private:
    struct EarlierInWalk {
        bool operator()(const std::shared_ptr<Subfolder>& a, const std::shared_ptr<Subfolder>& b) const {
            return a->order < b->order;
        }
    };

    // Makes the subfolders of `read` (the folder at `path`, `depth`, place `order`) and queues them.
    void queue(FolderRead& read, const std::vector<std::uint32_t>& order, const std::string& path, std::int64_t depth);
    // The waiting folder the walk takes first, now being read; null when there is none, the walk
    // lags too far behind or the entry budget is listed. Called with the lock held.
    std::shared_ptr<Subfolder> claimNext();
    // Reads a claimed folder ahead of the walk and keeps the read (or what stopped it) for take();
    // a read stopped midway (the walk stops, is paused, cancelled or given up, or the entry budget
    // is listed) leaves the folder waiting again.
    void readAhead(const std::shared_ptr<Subfolder>& subfolder, FolderNames::Collector& names);
    // A read the walk needs now, on its own thread, by `reading`: counted against the budget, and
    // ended by CancellationError when the walk is cancelled or given up meanwhile.
    FolderRead ownRead(const std::function<FolderRead(const FolderRead::GoOn&)>& reading);
    FolderRead readNow(Subfolder& subfolder, FolderNames::Collector& names, const FolderRead::GoOn& goOn);
    // Whether the reading threads hold back: the scan is paused, or the walk cancelled or given up.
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
    std::optional<std::size_t> entryBudget_;
    std::atomic<std::size_t> entriesListed_ = 0;  // names listed so far, by any thread
    std::atomic<bool> stopping_ = false;          // set with the lock held
};

}  // namespace qm
