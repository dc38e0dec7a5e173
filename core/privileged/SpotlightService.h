#pragma once
#include <optional>
#include <string>
#include <string_view>
#include "core/fs/ToolResult.h"

namespace qm {

// Spotlight's state of the listed volumes and rebuilds of their index, for the app; the rules of
// reading the indexing tool that the helper shares.
class SpotlightService {
public:
    // True when the lower-cased report contains "indexing enabled"; false when it contains
    // "indexing disabled" or "indexing and searching disabled"; none otherwise.
    static std::optional<bool> parseIndexingEnabled(std::string_view output);
    // The index folder of the volume mounted at `mountPoint`: ".Spotlight-V100" at its top, for
    // the root volume on the data volume ("/System/Volumes/Data").
    static std::string indexFolder(const std::string& mountPoint);
    // Standard output followed directly by standard error, without white space or line breaks at
    // either end.
    static std::string trimmedOutput(const ToolResult& result);
};

}  // namespace qm
