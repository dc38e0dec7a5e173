#pragma once

#include <vector>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// The first two messages (all of them when there are fewer) joined with "; ", so a summary of an
// archive's problems never names more than two.
LocalizedMessage joinedBySemicolons(const std::vector<LocalizedMessage>& messages);

namespace ArchiveInspector {

// The review reason of an archive that could not be fully inspected, around a summary of its
// problems: "An archive that could not be fully inspected (<summary>)."
LocalizedMessage incompleteReview(const LocalizedMessage& summary);

}  // namespace ArchiveInspector
}  // namespace qm
