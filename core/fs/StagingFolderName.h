#pragma once

#include <cstddef>
#include <string_view>

namespace qm {

// The names removal gives the folders it stages entries in: a path rule below removal knows
// them too, so that no scan or plan ever offers such a folder as an item.
inline constexpr std::string_view stagingFolderPrefix = ".quillmoor-removal-";
inline constexpr std::size_t stagingFolderNameLength = stagingFolderPrefix.size() + 16;

inline bool isStagingFolderName(std::string_view name) {
    return name.size() == stagingFolderNameLength && name.starts_with(stagingFolderPrefix);
}

}  // namespace qm
