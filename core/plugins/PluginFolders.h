#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/DAWFamily.h"
#include "core/model/PluginFormat.h"
#include "core/model/PluginRootScope.h"
#include "core/plugins/PluginLocations.h"
#include "core/plugins/PluginRoot.h"

// The vocabulary of the plug-in side: the plug-in folders of each format derived from the
// PluginLocations, the folders searched for music hosts, the canonical form of plug-in paths, the
// formats' bundle extensions and the host families' names. Pure values and functions.
namespace qm::PluginFolders {

// Locations with both paths canonical; an absent system root stays absent.
PluginLocations locations(const std::string& home, std::optional<std::string> systemRoot);
// The home folder with the system root "/".
PluginLocations locations(const std::string& home);

// The path normalised (kept as given when it cannot be), with a leading "/System/Volumes/Data"
// folded away. Letter case is kept and compared exactly.
std::string canonicalPath(std::string_view path);

std::string homeLibrary(const PluginLocations& locations);
std::optional<std::string> systemLibrary(const PluginLocations& locations);
// The format's plug-in folders: system before user; AAX has only Avid's two system folders.
std::vector<PluginRoot> rootsForFormat(const PluginLocations& locations, PluginFormat format);
// Every format's folders in format order, each path once (a user folder replaces a system folder
// of the same path).
std::vector<PluginRoot> roots(const PluginLocations& locations);
// The folders searched for music hosts: the system Applications folder, then the home's.
std::vector<std::string> applicationFolders(const PluginLocations& locations);
// The number of non-empty components of the scope's base folder; "/" counts 0.
std::int64_t baseComponentCount(const PluginLocations& locations, PluginRootScope scope);

// The format whose bundle extension the text is (letter case ignored), or none.
std::optional<PluginFormat> formatFromBundleExtension(std::string_view extension);
// The bundle extension of a format, lower case, without the dot ("vst", "component"...).
std::string_view bundleExtension(PluginFormat format);

// A host family's name shown to the user ("Ableton Live", "Cubase, Nuendo"...).
std::string displayName(DAWFamily family);
// The note shown beside a family; only Fender Studio Pro has one.
std::optional<LocalizedMessage> note(DAWFamily family);

}  // namespace qm::PluginFolders
