#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Candidate.h"
#include "core/model/CleanupBrake.h"
#include "core/model/PluginFormat.h"
#include "core/plugins/PluginKeepReason.h"

namespace qm {

// Which plug-in bundles the user may tick, and why not, judged against one moment's state of the
// app: taken once and asked for many bundles in a row. Pure.
struct PluginEligibility {
    bool appPresent = false;
    std::optional<CleanupBrake> brake{};
    std::optional<LocalizedMessage> pausedNotice{};
    std::set<std::string> pluginRootPaths{};
    // The keep reason of each format the host choices keep.
    std::map<PluginFormat, PluginKeepReason> keepReasons{};

    bool isSelectable(const Candidate& bundle) const;
    // Whether it would be selectable if no audio host or installer were running.
    bool isBlockedOnlyByRunningHost(const Candidate& bundle) const;
    // The one reason shown for a bundle that cannot be ticked; none when it can.
    std::optional<LocalizedMessage> unavailableReason(const Candidate& bundle) const;

    // An `excluded` restriction that names a running audio host or installer.
    static bool isHostRunning(const Restriction& restriction);

private:
    std::optional<LocalizedMessage> brakeReason(const Candidate& bundle) const;
    // The evidence's folder is one of the app's plug-in folders and its format is not kept.
    bool isReleasableHere(const Candidate& bundle) const;
};

}  // namespace qm
