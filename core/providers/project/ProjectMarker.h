#pragma once

#include <optional>
#include <string>

namespace qm {

// A file or folder a build tool leaves in its output folder: a relative path inside the folder
// and the tool, absent for markers that any coverage tool writes.
struct ProjectMarker {
    std::string marker;
    std::optional<std::string> tool;
};

}  // namespace qm
