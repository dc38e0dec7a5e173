#pragma once

#include <string>
#include <string_view>

namespace qm {

// A path as the screens show it: the home folder itself as "~", a path inside it as "~/rest",
// any other path (one that only begins with the home's letters included) in full. Compared as
// passed, nothing is normalised. A home of "/" or none would turn every path into "~...": only
// a real folder is shortened.
inline std::string abbreviatedPath(std::string_view path, std::string_view home) {
    if (home.empty() || home == "/") return std::string(path);
    if (path == home) return "~";
    if (path.size() > home.size() && path.starts_with(home) && path[home.size()] == '/') {
        // Appended, not concatenated: g++ 12's optimiser misreads "~" + string as overlapping copies.
        std::string shown = "~";
        shown.append(path.substr(home.size()));
        return shown;
    }
    return std::string(path);
}

}  // namespace qm
