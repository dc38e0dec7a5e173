/*
 * Keeps an assessment's blockers unique by English text; a repeat is dropped and the first one
 * keeps its place.
 */
#include "core/rules/RuleCheck.h"

#include <algorithm>

namespace qm::CleanupRules {

void Check::addBlocker(LocalizedMessage blocker) {
    const bool known = std::ranges::any_of(
        blockers, [&blocker](const LocalizedMessage& present) { return present.english == blocker.english; });
    if (!known) blockers.push_back(std::move(blocker));
}

}  // namespace qm::CleanupRules
