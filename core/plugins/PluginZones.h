#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/plugins/PluginLocations.h"
#include "core/plugins/PluginRoot.h"
#include "core/plugins/PluginTarget.h"

namespace qm::PluginRules {

// The plug-in folders of one set of locations, worked out once for many zone questions in a row
// (every path of one plan). With the device-and-inode test, the places of the folders that exist
// and of their ancestors are read here too, once: a plug-in folder made or moved after the value
// was made is not seen, so make one per batch. Each answer then reads only the asked path's own
// place and its ancestors' (and, for a bundle, whether its vendor folders hold "Contents").
class PluginZones {
public:
    PluginZones(const PluginLocations& locations, bool checkIdentity);

    // PluginRules::target for these locations.
    std::optional<PluginTarget> target(std::string_view path) const;
    // PluginRules::zoneBlocker for these locations, with the device-and-inode test when asked for.
    std::optional<LocalizedMessage> blocker(std::string_view path) const;

private:
    using DeviceInode = std::pair<dev_t, ino_t>;
    // The device-and-inode test alone, for a prepared path.
    std::optional<LocalizedMessage> identityBlocker(std::string_view path) const;

    PluginLocations locations_;
    std::vector<PluginRoot> roots_;        // every format's folders, each path once
    std::vector<std::string> lowerRoots_;  // their paths lower-cased, in the same order
    bool checkIdentity_;
    std::map<DeviceInode, PluginFormat> rootPlaces_;  // the first root of each place decides
    std::set<DeviceInode> ancestorPlaces_;            // the places of the existing roots' ancestors
};

}  // namespace qm::PluginRules
