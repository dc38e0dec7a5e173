#include "app/model/AbbreviatedPath.h"

namespace qm {

std::string abbreviatedPath(const std::string& location, const std::string& home) {
    // A home of "/" or none would turn every path into "~...": only a real folder is shortened.
    if (home.empty() || home == "/") return location;
    if (location == home) return "~";
    if (location.size() > home.size() && location.starts_with(home) && location[home.size()] == '/') {
        return "~" + location.substr(home.size());
    }
    return location;
}

}  // namespace qm
