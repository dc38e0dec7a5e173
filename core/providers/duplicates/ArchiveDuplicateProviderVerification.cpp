/*
 * Compares the files of one archive folder with destination files of the same size and emits a row
 * for each outcome that needs one. The destinations are first indexed by size, then each archive
 * file passes a series of cheap checks before its possible survivors go to the verifier, which
 * does the hashing. The hash cache is shared through the context and saved both at the normal end
 * and when a checkpoint or the verifier reports cancellation. Coverage and totals follow after the
 * last file.
 */
#include <algorithm>
#include <unordered_map>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/duplicates/DuplicateVerifier.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/PathPolicy.h"
#include "core/model/JsonUtf8.h"
#include "core/providers/duplicates/ArchiveDuplicateProvider.h"

namespace qm {

namespace {

// Destination files by size, in root order and, within a root, in path order.
using DestinationIndex = std::unordered_map<std::uint64_t, std::vector<MeasuredEntry>>;

// Whether the destination root and the archive folder lie one inside the other; a side that does
// not normalise is not compared.
bool overlaps(const std::string& root, const std::string& folder, const ScanContext& context) {
    const auto normalRoot = PathPolicy::normalized(root);
    const auto normalFolder = PathPolicy::normalized(folder);
    if (!normalRoot || !normalFolder) return false;
    // Tested in both directions, because either nesting could make the same file appear as archive
    // copy and as survivor.
    return context.isPathWithin(*normalFolder, *normalRoot) || context.isPathWithin(*normalRoot, *normalFolder);
}

DestinationIndex indexDestinations(const std::string& folder, const std::vector<std::string>& archiveFolders,
                                   const ScanContext& context, const CandidateProvider::Emit& emit) {
    DestinationIndex index;
    for (const auto& written : context.scope.archiveDestinationRoots) {
        const std::string root = context.expand(written);
        // A root that is absent or overlaps the folder is passed over without an event. The index
        // is built anew for each archive folder, so a root skipped for one can still serve
        // another.
        if (!lstatIdentityIfPresent(root) || overlaps(root, folder, context)) continue;
        if (context.isExcludedFromScan(root)) {
            emit(ScanEvent{ScanEvent::Coverage{
                LocationCoverage{root,
                                 ArchiveDuplicateProvider::providerID,
                                 {LocationStatus::NotScanned{L::core::archiveDuplicate::coverageDestinationExcluded()}},
                                 0}}});
            continue;
        }
        const auto listing = context.files(root);
        if (!listing) continue;
        ArchiveDuplicateProvider::emitFolderCoverage(root, listing->entries, listing->inspection, context, emit);
        for (const auto& entry : listing->entries) {
            // The contents of a cloud-only file are not on the disk, so it cannot serve as a
            // proven surviving copy.
            if (entry.identity.isDataless() || context.isExcludedFromScan(entry.path)) continue;
            // A plan names the survivor in UTF-8 JSON: one named in other bytes could not be planned on.
            if (!json::isUtf8(entry.path)) continue;
            // Tested against every archive folder, not just the current one. If two archive
            // folders held the same file and were also destinations, each copy could otherwise
            // count as the survivor of the other, and both would be offered.
            const bool inArchive = std::ranges::any_of(
                archiveFolders, [&](const std::string& archive) { return context.isPathWithin(archive, entry.path); });
            // Files of different length cannot be identical, so the exact logical size is the key:
            // an archive file of 1000 bytes only meets the entries under 1000.
            if (!inArchive) index[entry.identity.size].push_back(entry);
        }
    }
    return index;
}

// The possible survivors of one archive file, same-named ones first.
std::vector<std::string> possibleSurvivors(const MeasuredEntry& file, const DestinationIndex& index) {
    const auto found = index.find(file.identity.size);
    if (found == index.end()) return {};
    std::vector<MeasuredEntry> candidates;
    for (const auto& entry : found->second) {
        // A file must not vouch for itself.
        if (entry.path != file.path) candidates.push_back(entry);
    }
    const std::string_view name = lastPathComponent(file.path);
    // The sort has to be stable to keep root and path order among equals. For "a.txt", the
    // candidates x/b.txt, y/a.txt, z/a.txt become y/a.txt, z/a.txt, x/b.txt.
    std::ranges::stable_sort(candidates, [name](const MeasuredEntry& first, const MeasuredEntry& second) {
        return ArchiveDuplicateProvider::sameNameFirst(name, first, second);
    });
    std::vector<std::string> paths;
    for (const auto& entry : candidates) paths.push_back(entry.path);
    return paths;
}

}  // namespace

bool ArchiveDuplicateProvider::sameNameFirst(std::string_view name, const MeasuredEntry& first,
                                             const MeasuredEntry& second) {
    // False when both or neither have the name, which the sort takes as a tie.
    return lastPathComponent(first.path) == name && lastPathComponent(second.path) != name;
}

void ArchiveDuplicateProvider::saveHashCache(const ScanContext& context) {
    if (!context.hashCache) return;
    // Catching the failure also matters on cancellation, where an exception leaving this method
    // would take the place of the CancellationError.
    try {
        context.hashCache->save();
    } catch (const std::exception&) {
        // The cache only saves work; the next save tries again.
    }
}

void ArchiveDuplicateProvider::verifyArchiveFolder(const std::string& folder, bool isLiveCloud,
                                                   const std::vector<std::string>& archiveFolders,
                                                   const ScanContext& context, const Emit& emit) {
    // Built before the archive folder is listed, so the coverage of the destinations is emitted
    // even if that listing gives nothing.
    const DestinationIndex index = indexDestinations(folder, archiveFolders, context, emit);
    const auto listing = context.files(folder);
    if (!listing) return;
    const DuplicateVerifier verifier(2, context.hashCache);
    std::int64_t verified = 0;
    std::int64_t manualReview = 0;
    std::int64_t protectedFiles = 0;
    // Hashes already made are kept even when the scan ends here.
    const auto endWithCancellation = [&context] {
        saveHashCache(context);
        throw CancellationError();
    };
    for (const auto& file : listing->entries) {
        try {
            context.control->checkpoint();
        } catch (const CancellationError&) {
            endWithCancellation();
        }
        // Finder writes these files itself. They are skipped before the protection test, so they
        // appear in none of the totals.
        if (lastPathComponent(file.path) == ".DS_Store") continue;
        // Comes before the cloud-only check, so a protected file gets no row even when its
        // contents are not on the disk; it is only counted.
        if (context.protection.evaluate(file.path).isProtected) {
            ++protectedFiles;
            continue;
        }
        // Plans are UTF-8 JSON: a file named in other bytes (as some Linux programs write names)
        // could be neither planned nor recorded, so it is offered as nothing.
        if (!json::isUtf8(file.path)) continue;
        if (file.identity.isDataless()) {
            emit(ScanEvent{ScanEvent::Candidate{cloudPlaceholderRow(folder, file, context)}});
            ++manualReview;
            continue;
        }
        const std::vector<std::string> survivors = possibleSurvivors(file, index);
        // With no indexed file of the same size there is nothing to compare, so the file is
        // neither hashed nor given a row.
        if (survivors.empty()) continue;
        // Assigned whenever the code below runs, since the cancellation handler always throws.
        DuplicateVerdict verdict;
        try {
            verdict = verifier.verify(file.path, survivors, *context.control);
        } catch (const CancellationError&) {
            endWithCancellation();
        }
        // A verdict that is neither of these two emits no row and is not counted.
        if (const auto* proven = std::get_if<DuplicateVerdict::VerifiedDuplicate>(&verdict.value)) {
            emit(ScanEvent{ScanEvent::Candidate{verifiedRow(folder, file, proven->proof, isLiveCloud, context)}});
            ++verified;
        } else if (const auto* ambiguous = std::get_if<DuplicateVerdict::Ambiguous>(&verdict.value)) {
            emit(ScanEvent{ScanEvent::Candidate{ambiguousRow(folder, file, ambiguous->reasons, context)}});
            ++manualReview;
        }
    }
    // Reached only when the loop has run to its end: a cancelled folder gets no coverage and no
    // totals, though rows already emitted stay.
    emitFolderCoverage(folder, listing->entries, listing->inspection, context, emit);
    emit(ScanEvent{ScanEvent::Progress{providerID, std::to_string(verified) + " verified duplicates, " +
                                                       std::to_string(manualReview) + " for manual review, " +
                                                       std::to_string(protectedFiles) + " protected files kept"}});
    saveHashCache(context);
}

}  // namespace qm
