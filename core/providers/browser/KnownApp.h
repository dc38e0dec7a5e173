#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qm {

// One application whose caches the browser cache source knows: where it keeps its data and how
// its running processes are recognised. Rows of a constant table; see BrowserCacheTables.
struct KnownApp {
    // How the application keeps its data, which decides the phases that look at it.
    enum class Layout { chromium, electron, flat };

    std::string name;  // as users know it; the argument of the source's messages
    Layout layout = Layout::flat;
    // Below home + "/Library/Application Support/"; may hold several components.
    std::optional<std::string> appSupportDir;
    std::vector<std::string> cacheDirs;            // below home + "/Library/Caches/"
    std::vector<std::string> updaterCaches;        // relative to the home folder
    std::vector<std::string> executableFragments;  // the path fragments of its process owner
    std::vector<std::string> modelDirs;            // on-device model folders in its support folder

    bool operator==(const KnownApp&) const = default;
};

}  // namespace qm
