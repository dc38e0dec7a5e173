#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "core/model/FileIdentity.h"
#include "core/model/Json.h"

namespace qm {

// The SHA-256 of files the duplicate verifier has hashed, found by the file's identity alone
// (device, inode, size and modification time, never the path), so a later scan does not read an
// unchanged file again; a rewritten, resized or touched file gets a new key. One cache lives for
// the whole run of the app and is kept in "duplicate-hashes.json" in the data folder. The file
// is an optimisation only: a missing, damaged or oversized file gives an empty cache, silently.
//
// Every operation runs alone on the cache (callers on other threads wait their turn). A save
// takes a snapshot of the table in its turn, so the file is always a complete picture of one
// moment, and encodes and writes it outside it, so lookups never wait for the disk; the snapshot
// shares the table's blocks, so taking one costs the same at any size. The saves every 50th
// store asks for are made by one writer thread of the cache; requests that arrive while it
// writes are merged into one save of the newest table.
class HashCache {
public:
    struct Key {
        std::int64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t size = 0;
        // The 64 bits of the identity's modification time (a double of seconds since 1970) read
        // as an unsigned integer, so no rounding can merge two times.
        std::uint64_t modified = 0;

        static Key of(const FileIdentity& identity);

        bool operator==(const Key&) const = default;
    };

    // One element of the file: a key and its hash (64 lower-case hexadecimal digits).
    struct Entry {
        Key key;
        std::string sha256;

        bool operator==(const Entry&) const = default;
    };

    // A table row as the cache holds it and the writer encodes it: the hash without an
    // allocation of its own.
    struct Row {
        Key key;
        std::array<char, 64> sha256{};
    };

    // The rows and the index by key (HashCacheTable.h).
    class Table;

    // The bounds of the table and of the file it is loaded from; tests make them small.
    struct Limits {
        std::size_t maxEntries = 200000;
        std::uint64_t maxFileBytes = 50331648;  // 48 MiB
    };

    static constexpr std::int64_t storesPerSave = 50;

    // An empty cache; with a file path it loads the file at once. Loading never fails: a file
    // that cannot be used leaves the cache empty and the file as it is until the next save.
    explicit HashCache(std::optional<std::string> filePath);
    HashCache(std::optional<std::string> filePath, Limits limits);
    // Waits for a save the writer has started or still has to make.
    ~HashCache();
    HashCache(const HashCache&) = delete;
    HashCache& operator=(const HashCache&) = delete;

    // The stored SHA-256 for the item's device, inode, size and modification time, or nothing.
    std::optional<std::string> lookup(const FileIdentity& identity) const;

    // Records the hash (64 lower-case hexadecimal digits; anything else is not kept) under the
    // identity's key, first emptying a full table (200,000 entries). From the 50th store since
    // the last successful save on, every store asks the writer for a save; a failed save is
    // ignored and so tried again at the next store. Never fails and never waits for the disk.
    void store(std::string sha256, const FileIdentity& identity);

    std::size_t count() const;

    // Writes the whole table to the file, creating its folder, when anything was stored since
    // the last successful save; without a file path it does nothing. Waits for a save the writer
    // is making. Throws FileSystemError when the folder cannot be created or the file cannot be
    // written (the old file then stays).
    void save();

    // Returns once the writer has made every save asked of it so far (or failed at it).
    void waitForWriter();

private:
    // Takes a snapshot of the table when at least `threshold` stores are unsaved and writes it;
    // saves run one at a time, each with the table as it is when its turn comes.
    void saveWhenUnsaved(std::int64_t threshold);
    void runWriter(std::stop_token stop);

    const Limits limits_;
    mutable std::mutex mutex_;
    std::optional<std::string> filePath_;
    std::unique_ptr<Table> table_;
    std::int64_t unsaved_ = 0;
    bool saveWanted_ = false;
    bool writing_ = false;
    std::condition_variable_any writerWakeup_;
    std::condition_variable writerDone_;
    std::mutex saveTurn_;
    std::jthread writer_;  // last, so it is joined before the state it uses goes
};
QM_JSON_RECORD(HashCache::Key, device, inode, size, modified)
QM_JSON_RECORD(HashCache::Entry, key, sha256)

}  // namespace qm
