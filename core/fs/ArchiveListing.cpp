/*
 * Builds a listing that holds a single problem and no entries, and words the entry-limit problem
 * with the limit grouped by the current number formatter.
 */
#include "core/fs/ArchiveListing.h"

#include <utility>

#include "core/catalog/L.h"
#include "core/catalog/NumberFormatting.h"

namespace qm::ArchiveInspector {

Listing withProblem(LocalizedMessage problem) {
    Listing listing;
    listing.problems.push_back(std::move(problem));
    return listing;
}

LocalizedMessage tooManyEntriesProblem() {
    return L::core::archive::problemTooManyEntries(currentNumberFormatter()->grouped(maxListedEntries));
}

}  // namespace qm::ArchiveInspector
