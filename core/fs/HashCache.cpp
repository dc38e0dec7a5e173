/*
 * Keeps the hashes in a vector of rows, with a map from key to row index, so a save copies the
 * rows under mutex_ and writes the file without holding it. A store that brings the unsaved count
 * to storesPerSave wakes one background thread, which does the writing. saveTurn_ lets one save
 * run at a time and is taken before mutex_, never after it.
 */
#include "core/fs/HashCache.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <system_error>

#include "core/fs/FileSystemError.h"
#include "core/fs/HashCacheFile.h"

namespace qm {

HashCache::Key HashCache::Key::of(const FileIdentity& identity) {
    return Key{identity.device, identity.inode, identity.size, std::bit_cast<std::uint64_t>(identity.modificationTime)};
}

HashCache::HashCache(std::optional<std::string> filePath) : HashCache(std::move(filePath), Limits{}) {}

HashCache::HashCache(std::optional<std::string> filePath, Limits limits)
    : limits_(limits), filePath_(std::move(filePath)) {
    if (!filePath_) return;
    if (auto entries = HashCacheFile::load(*filePath_, limits_.maxFileBytes, limits_.maxEntries)) {
        for (const auto& entry : *entries) {
            Row row{entry.key, {}};
            std::copy(entry.sha256.begin(), entry.sha256.end(), row.sha256.begin());
            // A key repeated in the file keeps its first row, overwritten by the later hash, so
            // each index in positions_ still matches its row.
            const auto [position, added] = positions_.try_emplace(entry.key, rows_.size());
            if (added) {
                rows_.push_back(row);
            } else {
                rows_[position->second] = row;
            }
        }
    }
    writer_ = std::jthread([this](std::stop_token stop) { runWriter(std::move(stop)); });
}

HashCache::~HashCache() = default;

std::optional<std::string> HashCache::lookup(const FileIdentity& identity) const {
    const std::lock_guard lock(mutex_);
    const auto found = positions_.find(Key::of(identity));
    if (found == positions_.end()) return std::nullopt;
    const auto& sha256 = rows_[found->second].sha256;
    return std::string(sha256.begin(), sha256.end());
}

void HashCache::store(std::string sha256, const FileIdentity& identity) {
    if (!HashCacheFile::isHashText(sha256)) return;
    const std::lock_guard lock(mutex_);
    // A full table is emptied whole, even when the key is already in it. Both containers are
    // cleared together, or old indexes would point past the rows.
    if (rows_.size() >= limits_.maxEntries) {
        rows_.clear();
        positions_.clear();
    }
    const Key key = Key::of(identity);
    const auto [position, added] = positions_.try_emplace(key, rows_.size());
    if (added) rows_.push_back(Row{key, {}});
    std::copy(sha256.begin(), sha256.end(), rows_[position->second].sha256.begin());
    ++unsaved_;
    if (unsaved_ >= storesPerSave && filePath_) {
        saveWanted_ = true;
        writerWakeup_.notify_one();
    }
}

std::size_t HashCache::count() const {
    const std::lock_guard lock(mutex_);
    return rows_.size();
}

void HashCache::save() { saveWhenUnsaved(1); }

void HashCache::waitForWriter() {
    std::unique_lock lock(mutex_);
    writerDone_.wait(lock, [&] { return !saveWanted_ && !writing_; });
}

void HashCache::saveWhenUnsaved(std::int64_t threshold) {
    const std::lock_guard turn(saveTurn_);
    std::vector<Row> snapshot;
    std::int64_t counted = 0;
    {
        const std::lock_guard lock(mutex_);
        // Tested only once the turn is held: a save that waited behind another finds the count
        // lowered and may have nothing left to write.
        if (!filePath_ || unsaved_ < threshold) return;
        snapshot = rows_;
        counted = unsaved_;
    }
    const std::filesystem::path folder = std::filesystem::path(*filePath_).parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) throw FileSystemError::fromErrno(error.value(), folder.string());
    }
    HashCacheFile::write(*filePath_, snapshot);
    const std::lock_guard lock(mutex_);
    // Takes off only what the snapshot held: with 50 counted and 3 stored during the write, 3
    // remain. A write that throws never gets here, so the count stays.
    unsaved_ -= counted;
}

void HashCache::runWriter(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // A save still asked for when the cache goes is made before the thread ends.
    while (writerWakeup_.wait(lock, stop, [&] { return saveWanted_; })) {
        // Cleared before the lock is released, so a store made during the write can ask for
        // another round.
        saveWanted_ = false;
        writing_ = true;
        lock.unlock();
        try {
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
