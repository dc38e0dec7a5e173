#pragma once

#include <string>
#include <vector>

#include "core/duplicates/DuplicateVerdict.h"
#include "core/fs/MeasuredEntry.h"
#include "core/model/Candidate.h"
#include "core/model/ContentInspection.h"
#include "core/model/DuplicateInfo.h"
#include "core/scan/CandidateProvider.h"
#include "core/scan/ScanContext.h"

namespace qm {

// The scan source "archiveDuplicates": files in archive folders (a home folder named with
// "(Archive)", an iCloud Drive folder named with "archive") that have a byte-identical copy in a
// destination the user approved, proven by SHA-256 through the duplicate verifier and its hash
// cache. Only the archive copy is ever offered, never the surviving copy; undecided comparisons
// and cloud-only files stay for manual review. Without verification turned on and a destination
// chosen, each archive folder is only measured and shown as not compared.
class ArchiveDuplicateProvider final : public CandidateProvider {
public:
    static inline const ProviderID providerID{"archiveDuplicates"};

    // The registry's entry for "archiveDuplicates".
    ProviderDescriptor descriptor() const override;
    // Throws CancellationError (checkpoints, listings, walks, hashing) and what a listing throws;
    // events emitted before stay emitted.
    void scan(const ScanContext& context, const Emit& emit) const override;

    // Discovery: the home folder's "(Archive)" folders, then (with verification on) iCloud Drive's
    // "archive" folders, each as listed, without those in excluded locations. Emits the coverage
    // of an incomplete iCloud Drive listing.
    static std::vector<std::string> findArchiveFolders(const ScanContext& context, const Emit& emit);
    // The path ("~" expanded) normalises and lies in no excluded location.
    static bool isIncluded(const std::string& path, const ScanContext& context);
    static LocalizedMessage iCloudIncompleteReason(const LocalizedMessage& gaps);
    // The coverage of a listed folder, and a progress line when its listing has gaps.
    static void emitFolderCoverage(const std::string& path, const std::vector<MeasuredEntry>& entries,
                                   const ContentInspection& inspection, const ScanContext& context, const Emit& emit);
    // Whether `name` contains `marker`, ignoring case, with canonically equivalent spellings equal.
    static bool nameContains(std::string_view name, std::string_view marker);

    // Compares every file of the archive folder with the same-size files of the approved
    // destinations and emits a row per verified duplicate, undecided comparison or cloud-only file.
    // A destination file inside any of `archiveFolders` is never a survivor: it may be offered itself.
    static void verifyArchiveFolder(const std::string& folder, bool isLiveCloud,
                                    const std::vector<std::string>& archiveFolders, const ScanContext& context,
                                    const Emit& emit);
    // Writes the hash cache of the context, if any; a failure is ignored.
    static void saveHashCache(const ScanContext& context);
    // Destination entries named like the archive file come before the others.
    static bool sameNameFirst(std::string_view name, const MeasuredEntry& first, const MeasuredEntry& second);

    // The rows of one archive file.
    static Candidate verifiedRow(const std::string& folder, const MeasuredEntry& file, const DuplicateInfo& proof,
                                 bool isLiveCloud, const ScanContext& context);
    static Candidate ambiguousRow(const std::string& folder, const MeasuredEntry& file,
                                  const std::vector<LocalizedMessage>& reasons, const ScanContext& context);
    static Candidate cloudPlaceholderRow(const std::string& folder, const MeasuredEntry& file,
                                         const ScanContext& context);
    // The information row of an archive folder that is not verified, with its measured size.
    static Candidate notComparedRow(const std::string& folder, SizeMeasurement size, const ScanContext& context);

private:
    // Measures the folder, emits its not-compared row and then its coverage.
    static void reportNotCompared(const std::string& folder, const ScanContext& context, const Emit& emit);
};

}  // namespace qm
