#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/fs/FileIdentity.h"
#include "core/model/Hashing.h"
#include "core/model/Json.h"

namespace qm {

// The SHA-256 of files the duplicate verifier has hashed, found by the file's identity alone
// (device, inode, size and modification time, never the path), so a later scan does not read an
// unchanged file again; a rewritten, resized or touched file gets a new key. One cache lives for
// the whole run of the app and is kept in "duplicate-hashes.json" in the data folder. The file
// is an optimisation only: a missing, damaged or oversized file gives an empty cache, silently.
//
// Every operation runs alone on the cache (callers on other threads wait their turn), so a save
// always writes a complete snapshot of the table at one moment.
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

    static constexpr std::size_t maxEntries = 200000;
    static constexpr std::uint64_t maxFileBytes = 50331648;  // 48 MiB
    static constexpr std::int64_t storesPerSave = 50;

    // An empty cache; with a file path it loads the file at once. Loading never fails: a file
    // that cannot be used leaves the cache empty and the file as it is until the next save.
    explicit HashCache(std::optional<std::string> filePath);
    HashCache(const HashCache&) = delete;
    HashCache& operator=(const HashCache&) = delete;

    // The stored SHA-256 for the item's device, inode, size and modification time, or nothing.
    std::optional<std::string> lookup(const FileIdentity& identity) const;

    // Records the hash under the identity's key, first emptying a full table (200,000 entries).
    // Every 50th store since the last successful save saves the table; a failed save is ignored
    // and tried again at the next store. Never fails.
    void store(std::string sha256, const FileIdentity& identity);

    std::size_t count() const;

    // Writes the whole table to the file, creating its folder, when anything was stored since
    // the last successful save; without a file path it does nothing. Throws FileSystemError when
    // the folder cannot be created or the file cannot be written (the old file then stays),
    // json::EncodingError when encoding fails.
    void save();

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return hashValues(key.device, key.inode, key.size, key.modified);
        }
    };

    void saveLocked();

    mutable std::mutex mutex_;
    std::optional<std::string> filePath_;
    std::unordered_map<Key, std::string, KeyHash> entries_;
    std::int64_t unsaved_ = 0;
};
QM_JSON_RECORD(HashCache::Key, device, inode, size, modified)
QM_JSON_RECORD(HashCache::Entry, key, sha256)

}  // namespace qm
