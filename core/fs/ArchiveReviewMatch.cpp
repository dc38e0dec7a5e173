/*
 * Decides by extension what to report about a possible archive met in a walk. Zip-family files are
 * listed and their entries judged with the caller's rules; other archive types are flagged for
 * review without being opened, and anything else yields no match.
 */
#include "core/fs/ArchiveReviewMatch.h"

#include "core/catalog/L.h"
#include "core/fs/ArchiveFormat.h"
#include "core/fs/ArchiveProblemSummary.h"
#include "core/fs/ZipDirectoryReader.h"

namespace qm {

ArchiveInspector::EntryMatches archiveReviewMatch(const std::string& path, std::string_view name,
                                                  const DirectoryContext& context, const EntryJudging& judging) {
    const std::string extension = ArchiveInspector::lowercasedExtension(name);
    // The zip family lies inside the archive extensions: most files of a walk are no archive,
    // and one look tells so.
    if (!ArchiveInspector::archiveExtensions().contains(extension)) return {};
    if (ArchiveInspector::zipFamilyExtensions().contains(extension)) {
        const ArchiveInspector::Listing listing = ArchiveInspector::listZip(path);
        // An encrypted archive gets this one review match, and its entries are not judged.
        if (listing.encrypted) {
            return {.reviewMatches = {{path, "ARCHIVE-encrypted", L::core::archive::reviewEncrypted()}}};
        }
        auto matches = ArchiveInspector::matchEntries(judging, path, listing.entries, context);
        // Entries that could be read are judged even when the listing had problems; the incomplete
        // notice is added to their matches, not put in their place.
        if (!listing.problems.empty()) {
            matches.reviewMatches.push_back(
                {path, "ARCHIVE-incomplete", ArchiveInspector::incompleteReview(joinedBySemicolons(listing.problems))});
        }
        return matches;
    }
    return {.reviewMatches = {{path, "ARCHIVE-uninspected", L::core::archive::reviewUninspected()}}};
}

}  // namespace qm
