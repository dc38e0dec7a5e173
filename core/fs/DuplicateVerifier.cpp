/*
 * Decides whether a file has a separate copy with the same bytes, and checks that verdict again
 * later. verify compares identities first, since they cost little, hashes only candidates of equal
 * size, and stops at the first copy that holds. Its hashes go through hashFile, which shares the
 * optional cache and the hashing semaphore. reverify uses neither: it reads both files afresh and
 * answers false on any doubt.
 */
#include "core/fs/DuplicateVerifier.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

#include "core/catalog/L.h"
#include "core/fs/CancellationError.h"
#include "core/fs/ExtendedAttributes.h"
#include "core/fs/FileHasher.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/MessageForError.h"

namespace qm {
namespace {

// The differences of the two items' extended attributes, first against second; nothing when
// either cannot be read.
std::optional<std::vector<LocalizedMessage>> attributeDifferences(const std::string& first, const std::string& second) {
    // Only a FileSystemError becomes nothing, which reverify treats as a failed check; other
    // exceptions pass through.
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

}  // namespace

// A limit of 0 or -3 becomes 1, so that one hash can always run; 4 stays 4.
DuplicateVerifier::DuplicateVerifier(std::int64_t hashingLimit, std::shared_ptr<HashCache> cache)
    : hashingBudget_(std::make_shared<AsyncSemaphore>(std::max<std::int64_t>(1, hashingLimit))),
      cache_(std::move(cache)) {}

DuplicateVerdict DuplicateVerifier::verify(const std::string& archiveCopy,
                                           const std::vector<std::string>& possibleCopies,
                                           const ScanControl& control) const {
    FileIdentity archiveIdentity;
    try {
        // The identity is that of the entry itself, so a symbolic link is turned away below as not
        // regular, whatever it points to.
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
    // Filled at the first candidate of equal size and reused for later ones. An archive copy of
    // 100 bytes with candidates of 90 and 80 is never hashed.
    std::optional<std::string> archiveHash;
    for (const auto& copy : possibleCopies) {
        if (control.isCancelled()) throw CancellationError();
        const auto copyIdentity = lstatIdentityIfPresent(copy);
        // A path that is gone or is not a regular file is ruled out for certain, so it leaves no
        // reason and cannot make the verdict ambiguous.
        if (!copyIdentity || copyIdentity->fileType != FileType::regular) continue;
        if (copyIdentity->isDataless()) {
            reasons.push_back(L::core::duplicates::reasonPossibleCopyNotDownloaded(copy));
            continue;
        }
        // The same device and inode mean another name for the same file, not a second copy that
        // would survive on its own.
        if (copyIdentity->device == archiveIdentity.device && copyIdentity->inode == archiveIdentity.inode) continue;
        if (copyIdentity->size != archiveIdentity.size) continue;

        if (!archiveHash) {
            try {
                archiveHash = hashFile(archiveCopy, archiveIdentity, control);
            } catch (const std::exception& error) {
                // Without this hash no candidate can be compared, so the search ends here; a
                // candidate that fails to hash only adds a reason.
                return DuplicateVerdict::ambiguous(
                    {L::core::duplicates::reasonArchiveCopyHashFailed(messageForError(error))});
            }
        }
        std::string copyHash;
        try {
            copyHash = hashFile(copy, *copyIdentity, control);
        } catch (const std::exception& error) {
            reasons.push_back(L::core::duplicates::reasonPossibleCopyHashFailed(copy, messageForError(error)));
            continue;
        }
        if (copyHash != *archiveHash) continue;

        std::vector<LocalizedMessage> metadataDifferences;
        try {
            const auto archiveAttributes = ExtendedAttributes::list(archiveCopy);
            const auto copyAttributes = ExtendedAttributes::list(copy);
            metadataDifferences = ExtendedAttributes::meaningfulDifferences(archiveAttributes, copyAttributes);
        } catch (const std::exception& error) {
            // Unreadable attributes don't reject the copy: the failure is listed as a difference,
            // and the verdict rests on the bytes.
            metadataDifferences = {L::core::duplicates::metadataNotCompared(messageForError(error))};
        }

        // The hash speaks for the file described by copyIdentity, so the copy must still match it
        // now; otherwise a reason is kept and the next candidate is tried.
        const auto currentIdentity = lstatIdentityIfPresent(copy);
        if (currentIdentity && currentIdentity->matches(*copyIdentity)) {
            return DuplicateVerdict::verifiedDuplicate(DuplicateInfo{.survivorPath = copy,
                                                                     .survivorIdentity = *currentIdentity,
                                                                     .sha256 = copyHash,
                                                                     .metadataDifferences = std::move(metadataDifferences),
                                                                     .verifiedAt = std::chrono::system_clock::now()});
        }
        reasons.push_back(L::core::duplicates::reasonPossibleCopyChanged(copy));
    }
    // Reasons stand for candidates that could not be settled. One missing and one of another size
    // give notDuplicate; add one not downloaded and the verdict is ambiguous.
    if (reasons.empty()) return DuplicateVerdict::notDuplicate();
    return DuplicateVerdict::ambiguous(std::move(reasons));
}

// `identity` must have been read before the call, as it is both the cache key and the state the
// file is checked against after hashing.
std::string DuplicateVerifier::hashFile(const std::string& path, const FileIdentity& identity,
                                        const ScanControl& control) const {
    if (cache_) {
        if (auto known = cache_->lookup(identity)) return std::move(*known);
    }
    std::string hash;
    {
        // The permit covers only the reading of the file: a cache hit takes none, and the block
        // ends before the cache is updated.
        const AsyncSemaphore::Permit permit(*hashingBudget_);
        hash = FileHasher::sha256(path, [&control] { control.checkpoint(); });
    }
    if (cache_) {
        const auto current = lstatIdentityIfPresent(path);
        // Stored only if the file still matches after hashing, or the cache could give the hash of
        // changed bytes for the old identity. The hash is returned either way.
        if (current && current->matches(identity)) cache_->store(hash, identity);
    }
    return hash;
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
    // Both paths may have come to name one file, whose hash would trivially equal itself.
    if (candidate->device == survivor->device && candidate->inode == survivor->inode) return false;

    const auto differencesBefore = attributeDifferences(path, duplicate.survivorPath);
    // Stricter than verify: a verdict that carried metadata differences fails here while they
    // remain, as do attributes that cannot be read.
    if (!differencesBefore || !differencesBefore->empty()) return false;
    // Both files are held to the recorded hash, not just to each other, so two files changed alike
    // still fail.
    if (FileHasher::sha256(duplicate.survivorPath) != duplicate.sha256) return false;
    if (FileHasher::sha256(path) != duplicate.sha256) return false;
    // Compares with the identities read at the start of this call, to catch a change made while
    // the files were hashed.
    if (!stillUnchanged(duplicate.survivorPath, *survivor) || !stillUnchanged(path, *candidate)) return false;
    // Attributes are read a second time because they too may have changed during the hashing.
    const auto differencesAfter = attributeDifferences(path, duplicate.survivorPath);
    return differencesAfter && differencesAfter->empty();
}

}  // namespace qm
