/*
 * Words the problems of an archive for display: joinedBySemicolons shortens a list to one message,
 * and incompleteReview wraps such a summary.
 */
#include "core/archive/ArchiveProblemSummary.h"

#include <algorithm>

#include "core/catalog/L.h"

namespace qm {

LocalizedMessage joinedBySemicolons(const std::vector<LocalizedMessage>& messages) {
    // Signed because it is added to an iterator; three messages give 2, an empty list gives 0.
    const auto shown = static_cast<std::ptrdiff_t>(std::min<std::size_t>(messages.size(), 2));
    return LocalizedMessage::joined(std::vector(messages.begin(), messages.begin() + shown), "; ");
}

namespace ArchiveInspector {

LocalizedMessage incompleteReview(const LocalizedMessage& summary) {
    return L::core::archive::reviewIncomplete(summary);
}

}  // namespace ArchiveInspector
}  // namespace qm
