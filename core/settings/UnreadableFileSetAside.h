#pragma once

#include <string>

#include "core/base/Timestamp.h"

namespace qm {

// Moves an unreadable data file aside in its own folder, so that a new one can be started while
// the old bytes stay for the user: "settings.json" becomes
// "settings-unreadable-20250304-091502-1A2B3C4D.json" (local time of `now`, then the first 8
// characters of a new UUID). Never replaces an existing file. Returns the new path; throws
// FileSystemError when the move fails.
std::string setAsideUnreadableFile(const std::string& path, Timestamp now);

}  // namespace qm
