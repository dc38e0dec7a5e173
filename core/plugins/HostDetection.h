#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/model/DAWFamily.h"
#include "core/model/Json.h"
#include "core/plugins/DetectedHost.h"

namespace qm {

// The outcome of one music host detection: the hosts found in host order, the folders searched
// (as given, whether or not they exist) and, for each folder that could not be listed, why.
struct HostDetection {
    std::vector<DetectedHost> hosts;
    std::vector<std::string> searched;
    std::map<std::string, std::string> unreadable;

    // The hosts of one family, in their order.
    std::vector<DetectedHost> hostsOfFamily(DAWFamily family) const;
    bool isComplete() const { return unreadable.empty(); }

    bool operator==(const HostDetection&) const = default;
};
QM_JSON_RECORD(HostDetection, hosts, searched, unreadable)

}  // namespace qm
