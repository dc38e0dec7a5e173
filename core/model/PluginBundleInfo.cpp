/*
 * Joins two optional versions into one text: short "2.1" with build "345" gives "2.1 (345)".
 */
#include "core/model/PluginBundleInfo.h"

namespace qm {

std::optional<std::string> PluginBundleInfo::versionText() const {
    // With neither version present this returns none.
    if (!shortVersion) return version;
    if (!version || *version == *shortVersion) return shortVersion;
    return *shortVersion + " (" + *version + ")";
}

}  // namespace qm
