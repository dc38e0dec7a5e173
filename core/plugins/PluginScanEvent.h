#pragma once

#include <variant>

#include "core/model/Candidate.h"
#include "core/plugins/HostDetection.h"
#include "core/plugins/PluginRootCoverage.h"

namespace qm {

// One step the plug-in scan reports: the hosts found (first), one row (a bundle or a link), a
// folder's coverage after its rows, and the end (last). Never stored.
struct PluginScanEvent {
    struct Hosts {
        HostDetection detection;
    };
    struct Root {
        PluginRootCoverage coverage;
    };
    struct Bundle {
        Candidate candidate;
    };
    struct Finished {
        bool cancelled = false;
    };

    std::variant<Hosts, Root, Bundle, Finished> value;
};

}  // namespace qm
