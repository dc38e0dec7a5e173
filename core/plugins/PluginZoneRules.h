#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/catalog/LocalizedMessage.h"
#include "core/plugins/PluginFolders.h"
#include "core/plugins/PluginTarget.h"

// The rules that keep every road but the Plugin Cleaner out of the plug-in folders: which paths
// are plug-in bundles it recognises, and which paths lie in or hold a plug-in folder. Pure
// functions of their arguments and of the disk; nothing is altered, nothing fails.
namespace qm::PluginRules {

// The plug-in bundle the path names: a folder with its format's extension directly in a plug-in
// folder of that format or below at most three plain vendor folders. None otherwise, and for a
// path that cannot be normalised. Letters of the plug-in folder compare exactly.
std::optional<PluginTarget> target(std::string_view path, const PluginLocations& locations);

// Why a path must stay because of the plug-in folders: it holds one ("/" included), or lies in
// one without being a recognised bundle, or cannot be read. `checkIdentity` adds the test by
// device and inode when the text test finds nothing (before removal, never while scanning). For
// many paths in a row, ask one PluginZones.
std::optional<LocalizedMessage> zoneBlocker(std::string_view path, const PluginLocations& locations,
                                            bool checkIdentity);

// Non-empty, not hidden, no control character.
bool isUsableName(std::string_view name);
// Its extension, lower-cased, is a plug-in bundle or package extension.
bool hasBundleExtension(std::string_view name);
// Neither a bundle-internal folder name nor a folder with a "Contents" entry.
bool isPlainVendorFolder(const std::string& path, std::string_view name);

}  // namespace qm::PluginRules
