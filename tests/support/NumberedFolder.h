#pragma once

#include <string>

namespace qm::testing {

// Makes a new folder "<parent>/<prefix><twelve random digits>" (mode 0700) and returns its path.
// mkdtemp would put random letters in the path, and the protection rules match words inside
// any folder name ("uad", "avid"...), so one run in a few thousand would protect a whole
// fixture; digits form none of those words. Throws std::system_error when it cannot.
std::string makeNumberedFolder(const std::string& parent, const std::string& prefix);

}  // namespace qm::testing
