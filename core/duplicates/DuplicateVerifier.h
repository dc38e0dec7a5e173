#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/concurrency/AsyncSemaphore.h"
#include "core/concurrency/ScanControl.h"
#include "core/duplicates/DuplicateVerdict.h"
#include "core/duplicates/HashCache.h"
#include "core/duplicates/HashingPool.h"
#include "core/model/DuplicateInfo.h"
#include "core/model/FileIdentity.h"

namespace qm {

// Decides whether a file in an archive folder (the archive copy) has a byte-identical copy
// elsewhere that can stay while the archive copy is removed: identities and sizes first, then
// SHA-256 of both files, then their extended attributes. Before the archive copy is removed the
// recorded proof is checked again in full (reverify). Cloud-only files are never hashed, so
// nothing is downloaded.
//
// When neither file of a comparison is known to the cache, the archive copy is hashed on a thread
// of the verifier's pool while the calling thread hashes the possible copy, so both are read at
// once within the budget; the verdict, and what the cache learns, are those of hashing one after
// the other.
//
// A verifier is a cheap value: copies share the hashing budget (which bounds how many files all
// of them hash at once), the pool and the hash cache, and may be used from several threads at once.
class DuplicateVerifier {
public:
    // A budget of max(1, hashingLimit) files hashed at once, and a pool of one thread fewer (none
    // for a budget of 1: files are then read one after the other); without a cache every file is read.
    DuplicateVerifier(std::int64_t hashingLimit, std::shared_ptr<HashCache> cache);

    // The verdict for the archive copy against the possible copies, tried in the order given;
    // the first verified copy ends the search. Files are examined without following a final
    // symbolic link. Hashing obeys the control (it waits while the scan is paused). Throws only
    // CancellationError, checked before each possible copy once the control is cancelled.
    DuplicateVerdict verify(const std::string& archiveCopy, const std::vector<std::string>& possibleCopies,
                            const ScanControl& control) const;

    // The SHA-256 (64 lower-case hexadecimal digits) of the file at `path`, whose identity the
    // caller has just read: from the cache when it knows the identity (no permit, nothing read),
    // else read under a permit of the budget and stored in the cache when the file did not change
    // while it was read. Throws what hashing throws (FileSystemError, CancellationError).
    std::string hashFile(const std::string& path, const FileIdentity& identity, const ScanControl& control) const;

    // Whether the recorded proof still holds for the candidate at `path`, recorded at review with
    // `identity`: both files unchanged, regular, not cloud-only and distinct; their extended
    // attributes readable and without differences before and after; both hashed again in full
    // (no cache, no permit) to the recorded SHA-256. False at the first check that fails; throws
    // what hashing throws.
    bool reverify(const DuplicateInfo& duplicate, const std::string& path, const FileIdentity& identity) const;

private:
    std::optional<std::string> cachedHash(const FileIdentity& identity) const;
    // Reads the file under a permit of the budget.
    std::string computeHash(const std::string& path, const ScanControl& control) const;
    // Stores the hash when the item at `path` is still the one hashed.
    void remember(const std::string& hash, const std::string& path, const FileIdentity& identity) const;

    std::shared_ptr<AsyncSemaphore> hashingBudget_;
    std::shared_ptr<HashingPool> pool_;  // null for a budget of 1
    std::shared_ptr<HashCache> cache_;
};

}  // namespace qm
