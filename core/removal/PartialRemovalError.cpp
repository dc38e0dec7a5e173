/*
 * Builds the message once in the constructor, so what() can hand out a pointer to stored text
 * without allocating.
 */
#include "core/removal/PartialRemovalError.h"

#include "core/base/Hashing.h"

namespace qm {

PartialRemovalError::PartialRemovalError(RemovalStats stats, std::int64_t left, FileSystemError error)
    : stats_(stats), left_(left), error_(std::move(error)) {
    const std::int64_t removed = stats_.entriesRemoved();
    // Uses the member `error_`, since the parameter has already been moved from.
    description_ = "Removal stopped at an error after " + std::to_string(removed) +
                   (removed == 1 ? " item was removed: " : " items were removed: ") + error_.description();
}

}  // namespace qm

// The description is left out, as equality ignores it too.
std::size_t std::hash<qm::PartialRemovalError>::operator()(const qm::PartialRemovalError& error) const {
    return qm::hashValues(error.stats(), error.left(), error.error());
}
