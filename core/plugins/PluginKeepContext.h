#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/model/DAWFamily.h"
#include "core/model/PluginChoiceMode.h"
#include "core/plugins/HostInstall.h"

namespace qm {

// All the keep rules read: the choice mode, the host families in force, whether the user works
// with another host, and the detected installs of the families in force. Never stored; only its
// fingerprint travels, in plan items.
struct PluginKeepContext {
    PluginChoiceMode mode = PluginChoiceMode::daw;
    std::set<DAWFamily> families;
    bool otherHost = false;
    std::map<DAWFamily, std::vector<HostInstall>> installs;  // only families in `families`

    // The context, keeping only the installs of families in force.
    static PluginKeepContext make(PluginChoiceMode mode, std::set<DAWFamily> families, bool otherHost,
                                  const std::map<DAWFamily, std::vector<HostInstall>>& installs);

    // 64 lower-case hexadecimal digits of SHA-256 over the table revision, the mode, the other
    // host and each family in force with its installs (in any listing order): equal contexts give
    // equal fingerprints, and any change of choice or install gives another.
    std::string fingerprint() const;

    bool operator==(const PluginKeepContext&) const = default;
};

}  // namespace qm
