/*
 * Keeps file hashes in a table in memory and brings them to disk in the background. Two mutexes
 * divide the work: mutex_ guards the table, the unsaved count and the writer's flags, while
 * saveTurn_ is held through a whole save, disk write included. A store raises saveWanted_; the
 * writer thread lowers it and runs the same saving routine that save() calls on its caller's
 * thread. Where both mutexes are needed, saveTurn_ is taken first.
 */
#include "core/duplicates/HashCache.h"

#include <bit>
#include <filesystem>
#include <system_error>

#include "core/duplicates/HashCacheFile.h"
#include "core/duplicates/HashCacheTable.h"
#include "core/fs/FileSystemError.h"

namespace qm {
namespace {

void writeFile(const std::string& path, const HashCache::Table::Snapshot& snapshot) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent path, and then there is no folder to create.
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) throw FileSystemError::fromErrno(error.value(), folder.string());
    }
    HashCacheFile::write(path, snapshot.pieces());
}

}  // namespace

HashCache::Key HashCache::Key::of(const FileIdentity& identity) {
    return Key{identity.device, identity.inode, identity.size, std::bit_cast<std::uint64_t>(identity.modificationTime)};
}

HashCache::HashCache(std::optional<std::string> filePath) : HashCache(std::move(filePath), Limits{}) {}

HashCache::HashCache(std::optional<std::string> filePath, Limits limits)
    : limits_(limits), filePath_(std::move(filePath)), table_(std::make_unique<Table>()) {
    if (!filePath_) return;
    if (auto entries = HashCacheFile::load(*filePath_, limits_.maxFileBytes, limits_.maxEntries)) {
        for (const auto& entry : *entries) table_->set(entry.key, entry.sha256);
    }
    // Started only after the load, so the rows above can be set without the lock. A cache without
    // a file path has no writer thread.
    writer_ = std::jthread([this](std::stop_token stop) { runWriter(std::move(stop)); });
}

HashCache::~HashCache() = default;

std::optional<std::string> HashCache::lookup(const FileIdentity& identity) const {
    const std::lock_guard lock(mutex_);
    const Row* found = table_->find(Key::of(identity));
    if (found == nullptr) return std::nullopt;
    return std::string(found->sha256.begin(), found->sha256.end());
}

void HashCache::store(std::string sha256, const FileIdentity& identity) {
    if (!HashCacheFile::isHashText(sha256)) return;
    const std::lock_guard lock(mutex_);
    // The table is emptied whole, even when the key is already in it: with a limit of 3 and 3 rows
    // held, the next store leaves 1 row.
    if (table_->size() >= limits_.maxEntries) table_->clear();
    table_->set(Key::of(identity), sha256);
    ++unsaved_;
    if (unsaved_ >= storesPerSave && filePath_ && !saveWanted_) {
        saveWanted_ = true;
        writerWakeup_.notify_one();
    }
}

std::size_t HashCache::count() const {
    const std::lock_guard lock(mutex_);
    return table_->size();
}

void HashCache::save() { saveWhenUnsaved(1); }

void HashCache::waitForWriter() {
    std::unique_lock lock(mutex_);
    writerDone_.wait(lock, [&] { return !saveWanted_ && !writing_; });
}

void HashCache::saveWhenUnsaved(std::int64_t threshold) {
    const std::lock_guard turn(saveTurn_);
    std::unique_lock lock(mutex_);
    if (!filePath_ || unsaved_ < threshold) return;
    Table::Snapshot snapshot = table_->snapshot();
    // Stores made during the write are not in the snapshot and must stay counted: with 60 counted
    // here and 5 more arriving meanwhile, 65 - 60 leaves 5 unsaved.
    const std::int64_t counted = unsaved_;
    lock.unlock();
    // The table copies a block only while a snapshot shares it, so the snapshot is let go under
    // the lock, after the last read of its rows.
    try {
        writeFile(*filePath_, snapshot);
    } catch (...) {
        lock.lock();
        snapshot = {};
        throw;
    }
    lock.lock();
    snapshot = {};
    unsaved_ -= counted;
}

void HashCache::runWriter(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // A save still asked for when the cache goes is made before the thread ends.
    while (writerWakeup_.wait(lock, stop, [&] { return saveWanted_; })) {
        // Lowered before the write, so a store made during it can ask for another save. Both flags
        // change under one lock, so waitForWriter never finds them both false while a save is
        // still due.
        saveWanted_ = false;
        writing_ = true;
        lock.unlock();
        try {
            // The count is tested again in there: when a direct save() got its turn first, fewer
            // than 50 stores may be left and nothing is written.
            saveWhenUnsaved(storesPerSave);
        } catch (const std::exception&) {
            // The table stays unsaved, so the next store asks again.
        }
        lock.lock();
        writing_ = false;
        writerDone_.notify_all();
    }
    writerDone_.notify_all();
}

}  // namespace qm
