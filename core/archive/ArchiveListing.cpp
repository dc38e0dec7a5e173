/*
 * Supplies the lookups and ready-made problem values that the archive listers share. size and crc
 * both go through the value index, which reads names back from `entries`, so entries already
 * recorded must keep their positions and names.
 */
#include "core/archive/ArchiveListing.h"

#include <utility>

#include "core/catalog/L.h"
#include "core/catalog/NumberFormatting.h"

namespace qm::ArchiveInspector {

Listing withProblem(LocalizedMessage problem) {
    Listing listing;
    listing.problems.push_back(std::move(problem));
    return listing;
}

std::optional<std::uint64_t> Listing::size(std::string_view name) const {
    const auto found = values.find(entries, name);
    if (!found) return std::nullopt;
    return found->size;
}

std::optional<std::uint32_t> Listing::crc(std::string_view name) const {
    const auto found = values.find(entries, name);
    if (!found) return std::nullopt;
    return found->crc;
}

LocalizedMessage tooManyEntriesProblem(std::int64_t limit) {
    return L::core::archive::problemTooManyEntries(currentNumberFormatter()->grouped(limit));
}

}  // namespace qm::ArchiveInspector
