#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/execution/AppQuitRequesting.h"
#include "core/execution/PlanKeepContext.h"
#include "core/execution/PrivilegedRemoving.h"
#include "core/measure/MeasureOptions.h"
#include "core/model/RemovalPolicy.h"
#include "core/plugins/PluginLocations.h"

namespace qm {

// What the app hands to one removal run. Every field is given by the caller; none has a default.
struct ExecutionOptions {
    std::string trustedRoot;                                // no link is followed below it; the app passes "/"
    std::optional<std::vector<std::string>> allowedRoots;   // absent: the user's home folder
    std::shared_ptr<AppQuitRequesting> quitRequester;       // null: applications are not asked to quit
    std::shared_ptr<PrivilegedRemoving> privileged;         // null: no helper
    std::string volumePathForMeasurement;                   // its volume is sampled before and after the run
    std::optional<std::vector<std::string>> excludedPaths;  // absent: the cloud folders of the home
    MeasureOptions verification;                            // limits of the contents walk before removal
    std::vector<std::string> alwaysKeep;                    // sent with each helper request
    RemovalPolicy policy;                                   // as confirmed; only its brake is read
    double quitGrace;                                       // seconds to wait for applications asked to quit
    std::function<RemovalPolicy()> livePolicy;              // empty: no live policy
    std::optional<PluginLocations> pluginLocations;
    std::optional<std::vector<std::string>> pluginAllowedRoots;
    std::function<std::optional<PlanKeepContext>()> pluginContext;  // empty: no host choices
};

}  // namespace qm
