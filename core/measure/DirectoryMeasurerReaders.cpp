#include "core/measure/DirectoryMeasurerReaders.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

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

void DirectoryMeasurer::Readers::start(std::size_t threads) {
    if (!reading_.empty()) return;
    for (std::size_t index = 1; index < threads; ++index) {
        try {
            reading_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            // Fewer readers only make the walk slower: it reads whatever no thread has begun.
            return;
        }
    }
}

DirectoryMeasurer::FolderRead DirectoryMeasurer::Readers::readRoot(FileDescriptor folder, const std::string& path) {
    FolderRead read = FolderRead::list(std::move(folder), path, 0, rules_, names_);
    queue(read, {}, path, 0);
    return read;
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
                return readNow(*subfolder, names_);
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
                    readAhead(*next, names_);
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
    std::shared_ptr<Subfolder> next = std::move(waiting_.extract(waiting_.begin()).value());
    next->state = Subfolder::State::reading;
    foldersAhead_ += 1;
    return next;
}

void DirectoryMeasurer::Readers::readAhead(Subfolder& subfolder, FolderNames::Collector& names) {
    std::optional<FolderRead> read;
    std::exception_ptr failure;
    try {
        read = readNow(subfolder, names);
    } catch (...) {
        failure = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    if (read) entriesAhead_ += read->names.size();
    subfolder.read = std::move(read);
    subfolder.failure = failure;
    subfolder.state = Subfolder::State::read;
    changed_.notify_all();
}

DirectoryMeasurer::FolderRead DirectoryMeasurer::Readers::readNow(Subfolder& subfolder, FolderNames::Collector& names) {
    FolderRead read = FolderRead::open(*subfolder.parent, subfolder.path.c_str() + subfolder.nameStart, subfolder.inode,
                                       subfolder.path, subfolder.depth, rules_, names);
    subfolder.parent.reset();  // the parent's descriptor closes once its last subfolder is open
    queue(read, subfolder.order, subfolder.path, subfolder.depth);
    return read;
}

bool DirectoryMeasurer::Readers::heldBack() const {
    const auto& signal = rules_.job.signal();
    return (signal && signal->currentState() == ScanControlState::paused) || rules_.job.isCancelled();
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
        readAhead(*next, names);
        next.reset();
        lock.lock();
    }
}

}  // namespace qm
