#include "core/measure/DirectoryMeasurerReaders.h"

#include <algorithm>
#include <chrono>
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

}  // namespace

DirectoryMeasurer::Readers::Readers(const FolderRead::Rules& rules, bool lowIO) : rules_(rules), lowIO_(lowIO) {}

DirectoryMeasurer::Readers::~Readers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    for (std::thread& thread : reading_) thread.join();
}

void DirectoryMeasurer::Readers::start(std::size_t threads, std::optional<std::int64_t> entryBudget) {
    if (!reading_.empty() || threads < 2) return;
    if (entryBudget) entryBudget_ = static_cast<std::size_t>(std::max<std::int64_t>(*entryBudget, 0));
    try {
        reading_.reserve(threads - 1);
        while (reading_.size() < threads - 1) reading_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
        // Fewer readers only make the walk slower: it reads whatever no thread has begun.
    }
}

DirectoryMeasurer::FolderRead DirectoryMeasurer::Readers::readRoot(FileDescriptor folder, const std::string& path) {
    FolderRead read = ownRead([&](const FolderRead::GoOn& goOn) {
        return FolderRead::list(std::move(folder), path, 0, rules_, names_, goOn);
    });
    queue(read, {}, path, 0);
    return read;
}

DirectoryMeasurer::FolderRead DirectoryMeasurer::Readers::ownRead(
    const std::function<FolderRead(const FolderRead::GoOn&)>& reading) {
    const FolderRead::GoOn goOn = [this](std::size_t) {
        return !rules_.job.isCancelled() && !rules_.job.isAbandoned();
    };
    try {
        FolderRead read = reading(goOn);
        entriesListed_ += read.names.size();
        return read;
    } catch (const FolderRead::Stopped&) {
        throw CancellationError();
    }
}

void DirectoryMeasurer::Readers::queue(FolderRead& read, const std::vector<std::uint32_t>& order,
                                       const std::string& path, std::int64_t depth) {
    if (read.subfolders.empty()) return;
    for (auto& [index, subfolder] : read.subfolders) {
        subfolder = std::make_shared<Subfolder>();
        subfolder->order.reserve(order.size() + 1);
        subfolder->order = order;
        subfolder->order.push_back(static_cast<std::uint32_t>(index));
        subfolder->parent = read.stream;
        assignChildPath(subfolder->path, path, read.names[index]);
        subfolder->nameStart = subfolder->path.size() - read.names[index].size();
        subfolder->inode = read.identities[index]->inode;
        subfolder->depth = depth + 1;
    }
    std::lock_guard lock(mutex_);
    for (auto& [index, subfolder] : read.subfolders) waiting_.insert(subfolder);
    // Every time: whether threads read beside is for the walk thread alone to know (reading_).
    changed_.notify_all();
}

DirectoryMeasurer::FolderRead DirectoryMeasurer::Readers::take(const std::shared_ptr<Subfolder>& subfolder) {
    std::unique_lock lock(mutex_);
    while (true) {
        switch (subfolder->state) {
            case Subfolder::State::waiting:
                waiting_.erase(subfolder);
                subfolder->state = Subfolder::State::taken;
                lock.unlock();
                return ownRead([&](const FolderRead::GoOn& goOn) { return readNow(*subfolder, names_, goOn); });
            case Subfolder::State::read: {
                subfolder->state = Subfolder::State::taken;
                foldersAhead_ -= 1;
                changed_.notify_all();
                if (subfolder->failure) std::rethrow_exception(subfolder->failure);
                FolderRead read = std::move(*subfolder->read);
                subfolder->read.reset();
                entriesAhead_ -= read.names.size();
                return read;
            }
            case Subfolder::State::reading:
                // Another thread reads it: read what the walk needs next meanwhile, or wait.
                if (auto next = claimNext()) {
                    lock.unlock();
                    readAhead(next, names_);
                    lock.lock();
                } else {
                    changed_.wait(lock);
                }
                break;
            case Subfolder::State::taken:
                throw std::logic_error("a folder of the walk was taken twice");
        }
    }
}

std::shared_ptr<DirectoryMeasurer::FolderRead::Subfolder> DirectoryMeasurer::Readers::claimNext() {
    if (waiting_.empty() || foldersAhead_ >= maxFoldersAhead || entriesAhead_ >= maxEntriesAhead) return nullptr;
    // Once the budget is listed the walk reads for itself whatever it still takes.
    if (entryBudget_ && entriesListed_ >= *entryBudget_) return nullptr;
    std::shared_ptr<Subfolder> next = std::move(waiting_.extract(waiting_.begin()).value());
    next->state = Subfolder::State::reading;
    foldersAhead_ += 1;
    return next;
}

void DirectoryMeasurer::Readers::readAhead(const std::shared_ptr<Subfolder>& subfolder, FolderNames::Collector& names) {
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
        read = readNow(*subfolder, names, goOn);
        entriesListed_ += read->names.size() - counted;
    } catch (const FolderRead::Stopped&) {
        // Untouched but for the reading: the walk, or a thread later, reads it from the start.
        std::lock_guard lock(mutex_);
        subfolder->state = Subfolder::State::waiting;
        foldersAhead_ -= 1;
        waiting_.insert(subfolder);
        changed_.notify_all();
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    if (read) entriesAhead_ += read->names.size();
    subfolder->read = std::move(read);
    subfolder->failure = failure;
    subfolder->state = Subfolder::State::read;
    changed_.notify_all();
}

DirectoryMeasurer::FolderRead DirectoryMeasurer::Readers::readNow(Subfolder& subfolder, FolderNames::Collector& names,
                                                                  const FolderRead::GoOn& goOn) {
    FolderRead read = FolderRead::open(*subfolder.parent, subfolder.path.c_str() + subfolder.nameStart, subfolder.inode,
                                       subfolder.path, subfolder.depth, rules_, names, goOn);
    subfolder.parent.reset();  // the parent's descriptor closes once its last subfolder is open
    queue(read, subfolder.order, subfolder.path, subfolder.depth);
    return read;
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
            changed_.wait_for(lock, heldBackRecheck);
            continue;
        }
        auto next = claimNext();
        if (!next) {
            changed_.wait(lock);
            continue;
        }
        lock.unlock();
        readAhead(next, names);
        next.reset();
        lock.lock();
    }
}

}  // namespace qm
