/*
 * Picks out the detected hosts of one family by copying them, leaving the detection's own list
 * untouched.
 */
#include "core/plugins/HostDetection.h"

#include <algorithm>

namespace qm {

std::vector<DetectedHost> HostDetection::hostsOfFamily(DAWFamily family) const {
    std::vector<DetectedHost> found;
    std::ranges::copy_if(hosts, std::back_inserter(found),
                         [&](const DetectedHost& host) { return host.family == family; });
    return found;
}

}  // namespace qm
