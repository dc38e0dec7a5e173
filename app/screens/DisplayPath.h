#pragma once

#include <string>

namespace qm {

// A path as the screens show it: the home folder itself as "~", a path inside it as "~/..." and
// any other path unchanged. Plain text comparison: no case folding, no normalisation, so a
// sibling whose name only begins with the home folder's name is shown in full.
std::string displayPath(const std::string& path, const std::string& home);

}  // namespace qm
