/*
 * Decides whether an archive copy's bytes also exist in another file, and checks such a finding
 * again later. verify() sifts the possible copies by identity first and compares SHA-256 hashes
 * only for those left; the first proven copy ends the search, while checks that could not be
 * completed collect as reasons. Its hashes come from the optional cache or from computeHash(),
 * which takes a permit of the hashing budget. reverify() uses neither: it reads both files anew,
 * with identity and attribute checks before and after.
 */
#include "core/duplicates/DuplicateVerifier.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/duplicates/FileHasher.h"
#include "core/fs/ExtendedAttributes.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/MessageForError.h"

namespace qm {
namespace {

// The differences of the two items' extended attributes, first against second; nothing when
// either cannot be read.
std::optional<std::vector<LocalizedMessage>> attributeDifferences(const std::string& first, const std::string& second) {
    // Only file system errors become nothing; other exceptions pass through. An empty list means
    // compared without a meaningful difference, so callers must keep the two results apart.
    try {
        const auto firstAttributes = ExtendedAttributes::list(first);
        const auto secondAttributes = ExtendedAttributes::list(second);
        return ExtendedAttributes::meaningfulDifferences(firstAttributes, secondAttributes);
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
}

// The current identity is the same item, and for removal unchanged, against `earlier`.
bool stillUnchanged(const std::string& path, const FileIdentity& earlier) {
    const auto current = lstatIdentityIfPresent(path);
    return current && current->matches(earlier) && current->isUnchangedForRemoval(earlier);
}

// Below this size a file is hashed sooner than another thread takes it over.
constexpr std::uint64_t hashBesideFrom = 64 * 1024;

}  // namespace

// The calling thread hashes too, so the pool is given one less than the limit: 4 gives 3, while 1
// or less gives a budget of one permit and no pool, with both files hashed in turn.
DuplicateVerifier::DuplicateVerifier(std::int64_t hashingLimit, std::shared_ptr<HashCache> cache)
    : hashingBudget_(std::make_shared<AsyncSemaphore>(std::max<std::int64_t>(1, hashingLimit))),
      pool_(hashingLimit > 1 ? std::make_shared<HashingPool>(static_cast<std::size_t>(hashingLimit - 1)) : nullptr),
      cache_(std::move(cache)) {}

DuplicateVerdict DuplicateVerifier::verify(const std::string& archiveCopy,
                                           const std::vector<std::string>& possibleCopies,
                                           const ScanControl& control) const {
    FileIdentity archiveIdentity;
    try {
        archiveIdentity = lstatIdentity(archiveCopy);
    } catch (const std::exception& error) {
        return DuplicateVerdict::ambiguous({L::core::duplicates::reasonArchiveCopyUnreadable(messageForError(error))});
    }
    if (archiveIdentity.fileType != FileType::regular) {
        return DuplicateVerdict::ambiguous({L::core::duplicates::reasonNotRegularFile()});
    }
    if (archiveIdentity.isDataless()) {
        return DuplicateVerdict::ambiguous({L::core::duplicates::reasonCloudPlaceholder()});
    }

    std::vector<LocalizedMessage> reasons;
    std::optional<std::string> archiveHash;
    for (const auto& copy : possibleCopies) {
        // This test throws on cancel but does not block on pause; a pause takes hold in the
        // checkpoint handed to the hasher.
        if (control.isCancelled()) throw CancellationError();
        const auto copyIdentity = lstatIdentityIfPresent(copy);
        if (!copyIdentity || copyIdentity->fileType != FileType::regular) continue;
        if (copyIdentity->isDataless()) {
            reasons.push_back(L::core::duplicates::reasonPossibleCopyNotDownloaded(copy));
            continue;
        }
        // The same device and inode is the archive copy itself under another path, so it proves no
        // second copy; a different size rules out equal bytes without hashing.
        if (copyIdentity->device == archiveIdentity.device && copyIdentity->inode == archiveIdentity.inode) continue;
        if (copyIdentity->size != archiveIdentity.size) continue;

        // Looked up until a hash is known, then kept for the remaining copies, so the archive copy
        // is hashed at most once per call.
        if (!archiveHash) archiveHash = cachedHash(archiveIdentity);
        const std::optional<std::string> copyKnown = cachedHash(*copyIdentity);
        // The archive copy is read beside the possible copy when both must be read and are large
        // enough to repay the hand-over; otherwise first, as a failure ends the verification.
        std::optional<HashingPool::Pending> archiveBeside;
        if (!archiveHash) {
            // An archive copy of 65,535 bytes is hashed on this thread, one of 65,536 on the pool,
            // provided the possible copy's hash is not cached.
            if (pool_ && !copyKnown && archiveIdentity.size >= hashBesideFrom) {
                archiveBeside.emplace(pool_->run([this, &archiveCopy, &archiveIdentity, &control] {
                    std::string hash = computeHash(archiveCopy, control);
                    remember(hash, archiveCopy, archiveIdentity);
                    return hash;
                }));
            } else {
                try {
                    archiveHash = computeHash(archiveCopy, control);
                } catch (const CancellationError&) {
                    throw;
                } catch (const std::exception& error) {
                    return DuplicateVerdict::ambiguous(
                        {L::core::duplicates::reasonArchiveCopyHashFailed(messageForError(error))});
                }
                remember(*archiveHash, archiveCopy, archiveIdentity);
            }
        }
        std::optional<std::string> copyHash = copyKnown;
        std::optional<LocalizedMessage> copyFailure;
        if (!copyHash) {
            try {
                copyHash = computeHash(copy, control);
            } catch (const CancellationError&) {
                throw;
            } catch (const std::exception& error) {
                // Held back, not added yet: if hashing the archive copy fails too, only that
                // failure is reported.
                copyFailure = L::core::duplicates::reasonPossibleCopyHashFailed(copy, messageForError(error));
            }
        }
        if (archiveBeside) {
            try {
                archiveHash = archiveBeside->get();
            } catch (const CancellationError&) {
                throw;
            } catch (const std::exception& error) {
                // As if the archive copy had been hashed first: the possible copy counts for nothing.
                return DuplicateVerdict::ambiguous(
                    {L::core::duplicates::reasonArchiveCopyHashFailed(messageForError(error))});
            }
        }
        if (copyFailure) {
            reasons.push_back(std::move(*copyFailure));
            continue;
        }
        if (!copyKnown) remember(*copyHash, copy, *copyIdentity);
        if (*copyHash != *archiveHash) continue;

        std::vector<LocalizedMessage> metadataDifferences;
        // Differing or unreadable attributes do not change the verdict, only what the proof lists;
        // reverify() is stricter and refuses both.
        try {
            const auto archiveAttributes = ExtendedAttributes::list(archiveCopy);
            const auto copyAttributes = ExtendedAttributes::list(copy);
            metadataDifferences = ExtendedAttributes::meaningfulDifferences(archiveAttributes, copyAttributes);
        } catch (const std::exception& error) {
            metadataDifferences = {L::core::duplicates::metadataNotCompared(messageForError(error))};
        }

        // The identity was taken before the bytes were read, so the proof is given only if the
        // path still holds a matching item; otherwise the copy becomes a reason and the search
        // goes on.
        const auto currentIdentity = lstatIdentityIfPresent(copy);
        if (currentIdentity && currentIdentity->matches(*copyIdentity)) {
            return DuplicateVerdict::verifiedDuplicate(
                DuplicateInfo{.survivorPath = copy,
                              .survivorIdentity = *currentIdentity,
                              .sha256 = *copyHash,
                              .metadataDifferences = std::move(metadataDifferences),
                              .verifiedAt = std::chrono::system_clock::now()});
        }
        reasons.push_back(L::core::duplicates::reasonPossibleCopyChanged(copy));
    }
    // One unfinished check is enough for an ambiguous verdict: with three copies, two of another
    // size and one not downloaded, the result is ambiguous with a single reason.
    if (reasons.empty()) return DuplicateVerdict::notDuplicate();
    return DuplicateVerdict::ambiguous(std::move(reasons));
}

std::string DuplicateVerifier::hashFile(const std::string& path, const FileIdentity& identity,
                                        const ScanControl& control) const {
    if (auto known = cachedHash(identity)) return std::move(*known);
    std::string hash = computeHash(path, control);
    remember(hash, path, identity);
    return hash;
}

std::optional<std::string> DuplicateVerifier::cachedHash(const FileIdentity& identity) const {
    if (!cache_) return std::nullopt;
    return cache_->lookup(identity);
}

std::string DuplicateVerifier::computeHash(const std::string& path, const ScanControl& control) const {
    // Held until the hash is done or an error or cancellation leaves the function. A thread
    // already holding a permit must not call this: with a budget of one it would wait for itself.
    const AsyncSemaphore::Permit permit(*hashingBudget_);
    return FileHasher::sha256(path, [&control] { control.checkpoint(); });
}

void DuplicateVerifier::remember(const std::string& hash, const std::string& path, const FileIdentity& identity) const {
    if (!cache_) return;
    // The hash is filed under the identity seen before reading, so it is stored only if the path
    // still matches; a file replaced meanwhile could otherwise leave a hash of other bytes in the
    // cache.
    const auto current = lstatIdentityIfPresent(path);
    if (current && current->matches(identity)) cache_->store(hash, identity);
}

bool DuplicateVerifier::reverify(const DuplicateInfo& duplicate, const std::string& path,
                                 const FileIdentity& identity) const {
    const auto survivor = lstatIdentityIfPresent(duplicate.survivorPath);
    if (!survivor || survivor->fileType != FileType::regular || !survivor->matches(duplicate.survivorIdentity) ||
        survivor->isDataless()) {
        return false;
    }
    const auto candidate = lstatIdentityIfPresent(path);
    if (!candidate || candidate->fileType != FileType::regular || !candidate->matches(identity) ||
        candidate->isDataless()) {
        return false;
    }
    // If both paths name one file there is no second copy, even though the hashes would agree.
    if (candidate->device == survivor->device && candidate->inode == survivor->inode) return false;

    const auto differencesBefore = attributeDifferences(path, duplicate.survivorPath);
    if (!differencesBefore || !differencesBefore->empty()) return false;
    // Hashed directly, past the cache and the hashing budget, so the answer rests on bytes read
    // now.
    if (FileHasher::sha256(duplicate.survivorPath) != duplicate.sha256) return false;
    if (FileHasher::sha256(path) != duplicate.sha256) return false;
    // The files may have changed while being hashed, so identity and then attributes are compared
    // again; a meaningful difference or an unreadable attribute list makes the answer false.
    if (!stillUnchanged(duplicate.survivorPath, *survivor) || !stillUnchanged(path, *candidate)) return false;
    const auto differencesAfter = attributeDifferences(path, duplicate.survivorPath);
    return differencesAfter && differencesAfter->empty();
}

}  // namespace qm
