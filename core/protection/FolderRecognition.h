#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/model/ContentRole.h"

namespace qm {

// What a folder is, judged from its name and the names of its entries alone, as a walk descends.

// A package: Python distribution metadata (".dist-info", ".egg-info"), a "META-INF" folder, a code
// bundle inside a dependency tree, build output or plug-in bundle, or a folder holding a package
// manifest ("package.json", "Cargo.toml", "*.gemspec"...).
bool looksLikePackage(std::string_view name, const std::vector<std::string_view>& entryNames, ContentRole role);

// A "site-packages" or "dist-packages" folder holding Python distribution metadata.
bool holdsPackageMetadata(std::string_view name, const std::vector<std::string_view>& entryNames);

// A folder of music work: its name holds a word of a music tool, vendor or library, it is a DAW
// session bundle, or it holds a DAW project file (of an extension no code shares).
bool isMusicContextFolder(std::string_view name, const std::vector<std::string_view>& entryNames);

}  // namespace qm
