#include "core/measure/DirectoryMeasurerReaders.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/concurrency/CancellationError.h"
#include "core/measure/DirectoryMeasurerFolder.h"
#include "core/measure/WalkSupervisor.h"

namespace qm {
namespace {

// How often a held-back thread looks again whether the scan is still paused.
constexpr std::chrono::milliseconds heldBackRecheck{50};
// The walk's reads timed for the disk's answer, enough for a median.
constexpr std::size_t latenciesKept = 64;

using State = DirectoryMeasurer::FolderRead::Subfolder::State;

}  // namespace

DirectoryMeasurer::Readers::Readers(const FolderRead::Rules& rules, bool lowIO, std::optional<std::size_t> namesLimit)
    : rules_(rules),
      lowIO_(lowIO),
      namesLimit_(namesLimit),
      together_([this](std::size_t pieces, const std::function<void(std::size_t)>& piece,
                       const std::function<bool()>& goOn) { return examineTogether(pieces, piece, goOn); }),
      ownTogether_(
          [this](std::size_t pieces, const std::function<void(std::size_t)>& piece, const std::function<bool()>& goOn) {
              if (starting_ && entriesListed_ + pieces * FolderRead::examinedPerPiece > starting_->names) {
                  const Starting starting = std::move(*starting_);
                  starting_.reset();
                  start(starting.threads(), starting.entryBudget);
              }
              return examineTogether(pieces, piece, goOn);
          }) {}

DirectoryMeasurer::Readers::~Readers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        workToDo_.notify_all();
    }
    for (std::thread& thread : reading_) thread.join();
}

void DirectoryMeasurer::Readers::start(std::size_t threads, std::optional<std::int64_t> entryBudget) {
    starting_.reset();
    if (!reading_.empty() || threads < 2) return;
    if (entryBudget) entryBudget_ = static_cast<std::size_t>(std::max<std::int64_t>(*entryBudget, 0));
    try {
        reading_.reserve(threads);
        while (reading_.size() < threads) reading_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
        // Fewer readers only make the walk slower: it reads whatever no thread has begun.
    }
}

void DirectoryMeasurer::Readers::startBeyond(std::size_t names, std::function<std::size_t()> threads,
                                             std::optional<std::int64_t> entryBudget) {
    if (reading_.empty()) starting_ = Starting{names, std::move(threads), entryBudget};
}

std::optional<DirectoryMeasurer::Readers::Latency> DirectoryMeasurer::Readers::typicalLatency() const {
    if (latencies_.empty()) return std::nullopt;
    std::vector<Latency> sorted = latencies_;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return *middle;
}

DirectoryMeasurer::FolderRead DirectoryMeasurer::Readers::readRoot(FileDescriptor folder, const std::string& path) {
    FolderRead read = ownRead([&](const FolderRead::GoOn& goOn) {
        FolderRead root = FolderRead::list(std::move(folder), path, 0, rules_, names_, goOn, ownTogether_);
        makeSubfolders(root, {}, path, 0);
        return root;
    });
    std::lock_guard lock(mutex_);
    queue(read, false);
    return read;
}

DirectoryMeasurer::FolderRead DirectoryMeasurer::Readers::ownRead(
    const std::function<FolderRead(const FolderRead::GoOn&)>& reading) {
    bool beyondLimit = false;
    const FolderRead::GoOn goOn = [&](std::size_t listed) {
        beyondLimit = namesLimit_ && entriesListed_ + listed > *namesLimit_;
        return !beyondLimit && !rules_.job.isCancelled() && !rules_.job.isAbandoned();
    };
    try {
        FolderRead read = reading(goOn);
        entriesListed_ += read.names.size();
        if (reading_.empty() && latencies_.size() < latenciesKept && read.isListed())
            latencies_.push_back(read.latency);
        return read;
    } catch (const FolderRead::Stopped&) {
        if (beyondLimit) throw BeyondLimit();
        throw CancellationError();
    }
}

void DirectoryMeasurer::Readers::makeSubfolders(FolderRead& read, std::span<const std::uint32_t> order,
                                                const std::string& path, std::int64_t depth) const {
    // The folder's subfolders in one block, each holding all of it: two allocations a folder
    // instead of two a subfolder, most of them freed on another thread than the one that made them.
    const auto block =
        read.subfolders.empty() ? nullptr : std::make_shared<std::vector<Subfolder>>(read.subfolders.size());
    std::size_t made = 0;
    for (auto& [index, subfolder] : read.subfolders) {
        subfolder = std::shared_ptr<Subfolder>(block, &(*block)[made++]);
        subfolder->order.assign(order, static_cast<std::uint32_t>(index));
        subfolder->parent = read.stream;
        assignChildPath(subfolder->path, path, read.names[index]);
        subfolder->nameStart = subfolder->path.size() - read.names[index].size();
        subfolder->inode = read.names.identity(index)->inode;
        subfolder->depth = depth + 1;
    }
    if (!rules_.keepsStreams) read.stream.reset();  // its subfolders hold it while they need it
}

void DirectoryMeasurer::Readers::queue(const FolderRead& read, bool readerGoesOn) {
    for (const auto& [index, subfolder] : read.subfolders) wait(subfolder);
    // One thread for each folder, as many as wait; those reading take the rest in turn.
    const std::size_t forOthers = read.subfolders.size() - (readerGoesOn && !read.subfolders.empty() ? 1 : 0);
    for (std::size_t woken = 0; woken < std::min(forOthers, idle_); ++woken) workToDo_.notify_one();
}

DirectoryMeasurer::FolderRead DirectoryMeasurer::Readers::take(const std::shared_ptr<Subfolder>& subfolder) {
    if (subfolder->state.load(std::memory_order_acquire) == State::read) return handOver(*subfolder);
    std::unique_lock lock(mutex_);
    while (true) {
        switch (subfolder->state.load(std::memory_order_acquire)) {
            case State::waiting:
                // The walk takes folders in the heap's order: once taken, this one and any taken
                // before it are the first there.
                subfolder->state = State::taken;
                dropTaken();
                lock.unlock();
                return ownRead([&](const FolderRead::GoOn& goOn) {
                    FolderRead read = readNow(*subfolder, names_, goOn, ownTogether_);
                    std::lock_guard queueing(mutex_);
                    queue(read, false);
                    return read;
                });
            case State::read:
                lock.unlock();
                return handOver(*subfolder);
            case State::reading:
                // Meanwhile the walk helps examine a huge folder, most likely the one it waits for.
                if (helpExamine(lock)) break;
                awaited_ = subfolder.get();
                awaitedRead_.wait(lock);
                awaited_ = nullptr;
                break;
            case State::taken:
                throw std::logic_error("a folder of the walk was taken twice");
        }
    }
}

DirectoryMeasurer::FolderRead DirectoryMeasurer::Readers::handOver(Subfolder& subfolder) {
    subfolder.state.store(State::taken, std::memory_order_relaxed);
    if (subfolder.failure) std::rethrow_exception(subfolder.failure);
    FolderRead read = std::move(*subfolder.read);
    subfolder.read.reset();
    entriesAhead_ -= read.names.size();
    // Threads held back for the window go on once half of it is free, not at every folder taken.
    if (windowWasFull_.load(std::memory_order_relaxed) && entriesAhead_ <= maxEntriesAhead / 2 &&
        *rules_.openStreams <= maxStreamsOpen / 2) {
        std::lock_guard lock(mutex_);
        windowWasFull_ = false;
        workToDo_.notify_all();
    }
    return read;
}

bool DirectoryMeasurer::Readers::windowIsFull() const {
    return entriesAhead_ >= maxEntriesAhead || *rules_.openStreams >= maxStreamsOpen;
}

void DirectoryMeasurer::Readers::wait(std::shared_ptr<Subfolder> subfolder) {
    const std::span<const std::uint32_t> order = subfolder->order.indexes();
    waiting_.push_back({order, std::move(subfolder)});
    std::push_heap(waiting_.begin(), waiting_.end(), LaterInWalk{});
}

std::shared_ptr<DirectoryMeasurer::FolderRead::Subfolder> DirectoryMeasurer::Readers::firstWaiting() {
    std::pop_heap(waiting_.begin(), waiting_.end(), LaterInWalk{});
    std::shared_ptr<Subfolder> first = std::move(waiting_.back().folder);
    waiting_.pop_back();
    return first;
}

void DirectoryMeasurer::Readers::dropTaken() {
    while (!waiting_.empty() && waiting_.front().folder->state != State::waiting) firstWaiting();
}

std::shared_ptr<DirectoryMeasurer::FolderRead::Subfolder> DirectoryMeasurer::Readers::claimNext() {
    dropTaken();
    if (waiting_.empty()) return nullptr;
    if (windowIsFull()) {
        windowWasFull_ = true;
        return nullptr;
    }
    // Once the budget is listed the walk reads for itself whatever it still takes.
    if (entryBudget_ && entriesListed_ >= *entryBudget_) return nullptr;
    std::shared_ptr<Subfolder> next = firstWaiting();
    next->state = State::reading;
    return next;
}

void DirectoryMeasurer::Readers::readAhead(const std::shared_ptr<Subfolder>& subfolder, FolderNames::Collector& names,
                                           std::unique_lock<AdaptiveMutex>& lock) {
    lock.unlock();
    // Names count against the budget as they are listed, so that threads reading at once stop
    // together once it is reached; a read stopped midway keeps its count, so no thread starts it over.
    std::size_t counted = 0;
    const FolderRead::GoOn goOn = [&](std::size_t listed) {
        entriesListed_ += listed - counted;
        counted = listed;
        return !stopping_ && !heldBack() && !(entryBudget_ && entriesListed_ > *entryBudget_);
    };
    std::optional<FolderRead> read;
    std::exception_ptr failure;
    try {
        read = readNow(*subfolder, names, goOn, together_);
        entriesListed_ += read->names.size() - counted;
        entriesAhead_ += read->names.size();
    } catch (const FolderRead::Stopped&) {
        // Untouched but for the reading: the walk, or a thread later, reads it from the start.
        lock.lock();
        subfolder->state = State::waiting;
        wait(subfolder);
        if (awaited_ == subfolder.get()) awaitedRead_.notify_one();
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    // Queued first: once the state says read, the walk may take the read without the lock.
    if (read) queue(*read, true);
    subfolder->read = std::move(read);
    subfolder->failure = failure;
    subfolder->state.store(State::read, std::memory_order_release);
    if (awaited_ == subfolder.get()) awaitedRead_.notify_one();
}

DirectoryMeasurer::FolderRead DirectoryMeasurer::Readers::readNow(Subfolder& subfolder, FolderNames::Collector& names,
                                                                  const FolderRead::GoOn& goOn,
                                                                  const FolderRead::Together& together) {
    FolderRead read = FolderRead::open(*subfolder.parent, subfolder.path.c_str() + subfolder.nameStart, subfolder.inode,
                                       subfolder.path, subfolder.depth, rules_, names, goOn, together);
    subfolder.parent.reset();  // the parent's descriptor closes once its last subfolder is open
    makeSubfolders(read, subfolder.order.indexes(), subfolder.path, subfolder.depth);
    return read;
}

bool DirectoryMeasurer::Readers::examineTogether(std::size_t pieces, const std::function<void(std::size_t)>& piece,
                                                 const std::function<bool()>& goOn) {
    const auto work = std::make_shared<SharedExamination>();
    work->pieces = pieces;
    work->piece = &piece;
    {
        std::lock_guard lock(mutex_);
        examining_.push_back(work);
        for (std::size_t woken = 0; woken < std::min(pieces - 1, idle_); ++woken) workToDo_.notify_one();
        if (awaited_) awaitedRead_.notify_one();
    }
    // However this thread leaves, no helper may still run a piece: `piece` is its own.
    struct Done {
        Readers& readers;
        const std::shared_ptr<SharedExamination>& work;
        ~Done() {
            std::unique_lock lock(readers.mutex_);
            std::erase(readers.examining_, work);
            readers.helped_.wait(lock, [&] { return work->helping == 0; });
        }
    } done{*this, work};
    bool goesOn = true;
    for (std::size_t at; goesOn && (at = work->next++) < pieces;) {
        piece(at);
        if (!goOn()) {
            goesOn = false;
            work->next = pieces;
        }
    }
    std::unique_lock lock(mutex_);
    helped_.wait(lock, [&] { return work->helping == 0; });
    if (work->failure) std::rethrow_exception(work->failure);
    return goesOn;
}

void DirectoryMeasurer::Readers::runTogether(std::size_t pieces, const std::function<void(std::size_t)>& piece) {
    examineTogether(pieces, piece, [] { return true; });
}

bool DirectoryMeasurer::Readers::helpExamine(std::unique_lock<AdaptiveMutex>& lock) {
    if (examining_.empty()) return false;
    const std::shared_ptr<SharedExamination> work = examining_.front();
    // Taken off once every piece is begun: whoever looks next finds the next examination.
    if (work->next >= work->pieces) {
        examining_.erase(examining_.begin());
        return true;
    }
    work->helping += 1;
    lock.unlock();
    std::exception_ptr failure;
    try {
        for (std::size_t at; (at = work->next++) < work->pieces;) (*work->piece)(at);
    } catch (...) {
        failure = std::current_exception();
        work->next = work->pieces;
    }
    lock.lock();
    if (failure && !work->failure) work->failure = failure;
    if (--work->helping == 0) helped_.notify_all();
    return true;
}

bool DirectoryMeasurer::Readers::heldBack() const {
    const auto& signal = rules_.job.signal();
    return (signal && signal->currentState() == ScanControlState::paused) || rules_.job.isCancelled() ||
           rules_.job.isAbandoned();
}

void DirectoryMeasurer::Readers::serve() {
    WalkSupervisor::prepareWalkThread(lowIO_);
    FolderNames::Collector names;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (heldBack()) {
            workToDo_.waitFor(lock, heldBackRecheck);
            continue;
        }
        if (helpExamine(lock)) continue;
        if (auto next = claimNext()) {
            readAhead(next, names, lock);
            continue;
        }
        ++idle_;
        workToDo_.wait(lock);
        --idle_;
    }
}

}  // namespace qm
