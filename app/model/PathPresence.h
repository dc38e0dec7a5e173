#pragma once

#include <string>

// Whether an entry of a list the user keeps (an Always keep folder) is still on the disk.
namespace qm::PathPresence {

// True when nothing is at `path` now, a link there followed to what it names. A path that
// cannot be looked at (a folder on the way is not readable) is not called absent. It waits on
// the disk, so it is for workers only.
bool isAbsent(const std::string& path);

}  // namespace qm::PathPresence
