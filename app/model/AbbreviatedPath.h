#pragma once

#include <string>

namespace qm {

// A location as the review shows it: "~" for the home folder itself, "~/" and the rest for a
// location inside it, any other location in full.
std::string abbreviatedPath(const std::string& location, const std::string& home);

}  // namespace qm
