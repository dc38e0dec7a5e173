#pragma once

#include <string>

// Plug-in bundles as hosts install them: Contents/Info.plist (XML or binary, by the index) and
// a universal program in Contents/MacOS, named Synth<index>.
namespace qm::bench::PluginBundles {

// Writes bundle `index` into `folder` (which must exist); gives its path.
std::string write(const std::string& folder, int index, const std::string& extension);

}  // namespace qm::bench::PluginBundles
