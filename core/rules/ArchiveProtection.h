#pragma once

#include <string>
#include <vector>

#include "core/rules/RuleCheck.h"

namespace qm::CleanupRules {

// Protected items and items that need a person's look among the entries of a listed archive, as
// blockers: each kind once, with its count and the first match as example (shown relative to the
// archive). The entries are judged under the unit kind's content role, all inside a package.
void archiveProtectionBlockers(const std::vector<std::string>& entries, const std::string& archivePath, Check& check);

}  // namespace qm::CleanupRules
