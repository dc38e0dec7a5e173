#pragma once

#include <optional>
#include <set>
#include <string>

#include "core/model/ContentInspection.h"
#include "core/rules/RuleCheck.h"

// The checks every unit must pass, whatever its rule: granted locations, the walk from the home
// folder, inspection gaps, protected items, recent change, and the process and file-use checks.
namespace qm::CleanupRules {

// Runs the generic checks in order, adding their blockers to the check. Never fails.
void genericChecks(Check& check, const ContentInspection& inspection);

// The walk from the home folder down to the unit: every component must be on disk exactly as the
// rule names it (canonically equivalent spellings are equal, letter case matters), no symbolic
// link, no other volume, and folders on the way. Adds at most one blocker.
void checkHomePath(Check& check);

// Every entry name of the folder but "." and ".."; none when it cannot be opened or read. The
// descriptor form lists an open folder (the descriptor stays the caller's).
std::optional<std::set<std::string>> folderNames(const std::string& path);
std::optional<std::set<std::string>> folderNames(int folderFD);

}  // namespace qm::CleanupRules
