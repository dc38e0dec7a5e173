#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/base/FileDescriptor.h"
#include "core/measure/AdaptiveMutex.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/DirectoryMeasurerFolderRead.h"
#include "core/measure/DirectoryMeasurerSubfolder.h"
#include "core/measure/FolderNames.h"

namespace qm {

// Reads a walk's folders ahead of it on threads of their own, over a shared set of the folders
// found and not yet read, each reached through its parent's open descriptor. The walk itself
// still takes every folder in its own order (take); the threads read the waiting folders the walk
// will take first, and hold back while the folders read and not yet taken hold 65,536 entries or
// the walk's folders hold 128 descriptors open, so memory and descriptors stay bounded, and once
// the folders listed hold as many entries as the walk may take. A folder read is handed to the
// walk without a lock; the walk waits only for a folder a thread is still reading, and is woken
// by that thread alone; a thread is woken only when there is a folder for it. A thread stops a
// read midway when the walk stops, is paused, cancelled or given up, or the budget is listed, and
// leaves the folder waiting as it was. With one thread, or before start(), the walk reads every
// folder itself. Used by one walk thread; the reading threads are its own.
class DirectoryMeasurer::Readers {
public:
    using Subfolder = FolderRead::Subfolder;
    using Latency = std::chrono::steady_clock::duration;

    static constexpr std::size_t maxEntriesAhead = 65536;
    static constexpr std::size_t maxStreamsOpen = 128;

    // Thrown by readRoot() and take() once the names listed exceed the limit the readers were
    // made with: the tree holds more entries than the walk was meant for.
    struct BeyondLimit {};

    // `rules` outlives the readers; `lowIO` is the walk's. With `namesLimit`, a read on the walk's
    // thread stops as soon as the names listed in all exceed it, before their entries are examined.
    Readers(const FolderRead::Rules& rules, bool lowIO, std::optional<std::size_t> namesLimit = std::nullopt);
    // Stops the reading threads, dropping what they have not read, and waits for them.
    ~Readers();
    Readers(const Readers&) = delete;
    Readers& operator=(const Readers&) = delete;

    // Starts `threads` reading threads, once, none when fewer than 2: the walk then reads alone.
    // The walk's own thread reads beside them only a folder it needs that none has begun, so at
    // most `threads` read at once but while they lag. `entryBudget` is the most entries the walk
    // takes, when it has a limit. Never throws: when the system refuses a thread the walk goes on
    // with those that started, and with none it reads every folder itself, as single-threaded.
    void start(std::size_t threads, std::optional<std::int64_t> entryBudget);
    // Starts them as start() does, with `threads()` threads, once a read on the walk's thread lists
    // a folder that takes the names listed in all beyond `names`, before its entries are examined:
    // the threads then share that examination instead of leaving a huge first folder to the walk.
    void startBeyond(std::size_t names, std::function<std::size_t()> threads, std::optional<std::int64_t> entryBudget);
    // Lists the walk's open root folder at `path` on this thread and queues its subfolders.
    // Throws CancellationError when the walk is cancelled or given up during the read, as take() does.
    FolderRead readRoot(FileDescriptor folder, const std::string& path);
    // The subfolder's read, which the walk takes now: read on this thread when no thread has
    // begun it; otherwise it waits for the thread reading it. Rethrows what stopped a thread
    // reading it; throws CancellationError as readRoot() does.
    FolderRead take(const std::shared_ptr<Subfolder>& subfolder);
    // Runs piece(0) to piece(pieces - 1), each once, on this thread and on whichever reading
    // threads are idle meanwhile, and returns once every piece has run.
    void runTogether(std::size_t pieces, const std::function<void(std::size_t)>& piece);
    // The median time from opening a folder to its first names among the reads this thread made
    // before start(): how long the disk takes to answer. None before any read.
    std::optional<Latency> typicalLatency() const;

private:
    // A huge folder's examination, shared out piece by piece (FolderRead::Together).
    struct SharedExamination {
        std::size_t pieces = 0;
        const std::function<void(std::size_t)>* piece = nullptr;  // the reading thread's, which waits for its helpers
        std::atomic<std::size_t> next = 0;                        // the next piece to begin; pieces and above: none
        std::size_t helping = 0;                                  // threads running its pieces beside; under the lock
        std::exception_ptr failure;                               // what stopped a helper; under the lock
    };
    // What startBeyond() starts the threads with, and when.
    struct Starting {
        std::size_t names;
        std::function<std::size_t()> threads;
        std::optional<std::int64_t> entryBudget;
    };
    // A waiting folder with its place in the walk beside it: the heap, searched with the lock
    // held, compares places without reaching into the folders, which lie all over the memory.
    struct Waiting {
        std::span<const std::uint32_t> order;  // the folder's own, which never changes
        std::shared_ptr<Subfolder> folder;
    };
    // Orders the waiting folders as a heap whose first is the one the walk takes first.
    struct LaterInWalk {
        bool operator()(const Waiting& a, const Waiting& b) const {
            return std::ranges::lexicographical_compare(b.order, a.order);
        }
    };

    // Makes the subfolders of `read` (the folder at `path`, `depth`, place `order`), which hold its
    // stream from then on; the read keeps it too only when the rules keep streams.
    void makeSubfolders(FolderRead& read, std::span<const std::uint32_t> order, const std::string& path,
                        std::int64_t depth) const;
    // Queues the subfolders of `read` and wakes as many idle threads as they give work, one less
    // when the calling thread reads on. Called with the lock held.
    void queue(const FolderRead& read, bool readerGoesOn);
    // Adds a folder to the waiting ones. Called with the lock held.
    void wait(std::shared_ptr<Subfolder> subfolder);
    // Takes the waiting folder the walk takes first (there is one) off the heap. Called with the lock held.
    std::shared_ptr<Subfolder> firstWaiting();
    // Drops the folders the walk read itself from the top of the heap. Called with the lock held.
    void dropTaken();
    // The waiting folder the walk takes first, now being read; null when there is none, the
    // folders read ahead fill the window or the entry budget is listed. Called with the lock held.
    std::shared_ptr<Subfolder> claimNext();
    // Reads a claimed folder ahead of the walk and hands the read (or what stopped it) over;
    // a read stopped midway (the walk stops, is paused, cancelled or given up, or the entry budget
    // is listed) leaves the folder waiting again. Returns with the lock held.
    void readAhead(const std::shared_ptr<Subfolder>& subfolder, FolderNames::Collector& names,
                   std::unique_lock<AdaptiveMutex>& lock);
    // A read the walk needs now, on its own thread, by `reading`: counted against the budget, its
    // latency kept before start(), and ended by CancellationError when the walk is cancelled or
    // given up meanwhile.
    FolderRead ownRead(const std::function<FolderRead(const FolderRead::GoOn&)>& reading);
    FolderRead readNow(Subfolder& subfolder, FolderNames::Collector& names, const FolderRead::GoOn& goOn,
                       const FolderRead::Together& together);
    // Gives the walk a folder read ahead: the window has room again.
    FolderRead handOver(Subfolder& subfolder);
    // FolderRead::Together over the walk's threads: idle reading threads and the walk waiting for
    // a folder help; before start() the calling thread runs every piece alone.
    bool examineTogether(std::size_t pieces, const std::function<void(std::size_t)>& piece,
                         const std::function<bool()>& goOn);
    // Runs pieces of a shared examination, if there is one, and gives whether it did. Called with
    // the lock held, which it lets go meanwhile.
    bool helpExamine(std::unique_lock<AdaptiveMutex>& lock);
    // Whether the reading threads hold back: the scan is paused, or the walk cancelled or given up.
    bool heldBack() const;
    bool windowIsFull() const;
    void serve();

    const FolderRead::Rules& rules_;
    const bool lowIO_;
    const std::optional<std::size_t> namesLimit_;
    FolderNames::Collector names_;    // the walk thread's
    std::vector<Latency> latencies_;  // of the walk thread's reads before start()
    std::vector<std::thread> reading_;
    std::optional<Starting> starting_;  // the walk thread's
    const FolderRead::Together together_;
    const FolderRead::Together ownTogether_;  // the walk thread's: may start the threads first

    AdaptiveMutex mutex_;
    AdaptiveMutex::Condition workToDo_;     // the idle reading threads wait here
    AdaptiveMutex::Condition awaitedRead_;  // the walk waits here for `awaited_`, or pieces to help with
    AdaptiveMutex::Condition helped_;       // a reading thread waits here for the helpers of its pieces
    std::vector<std::shared_ptr<SharedExamination>> examining_;
    // The folders found and not yet read, as a heap (LaterInWalk), without a node to allocate for
    // each; a folder the walk reads itself is taken off once no folder before it waits.
    std::vector<Waiting> waiting_;
    std::size_t idle_ = 0;                       // reading threads waiting for work
    const Subfolder* awaited_ = nullptr;         // the folder the walk waits for
    std::atomic<bool> windowWasFull_ = false;    // a thread held back for the window; set with the lock held
    std::atomic<std::size_t> entriesAhead_ = 0;  // the entries of the folders read and not yet taken
    std::optional<std::size_t> entryBudget_;
    std::atomic<std::size_t> entriesListed_ = 0;  // names listed so far, by any thread
    std::atomic<bool> stopping_ = false;          // set with the lock held
};

}  // namespace qm
