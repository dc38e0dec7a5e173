/*
 * Puts "~" in place of a leading home folder: with home "/u/a", "/u/a/x" becomes "~/x".
 */
#include "app/screens/DisplayPath.h"

namespace qm {

std::string displayPath(const std::string& path, const std::string& home) {
    if (path == home) return "~";
    if (path.size() > home.size() && path.starts_with(home) && path[home.size()] == '/') {
        return std::string("~").append(path, home.size());
    }
    return path;
}

}  // namespace qm
