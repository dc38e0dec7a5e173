/*
 * Chooses how long to wait for an answer by the kind of request, with one overload per case, so a
 * new case does not compile until its wait is decided.
 */
#include "core/privileged/PrivilegedRequest.h"

namespace qm {

std::optional<double> PrivilegedRequest::answerTimeout() const {
    struct Timeout {
        std::optional<double> operator()(const Ping&) const { return 15; }
        // An empty optional means no deadline, which is not the same as 0 seconds.
        std::optional<double> operator()(const RemovePath&) const { return std::nullopt; }
        std::optional<double> operator()(const ListRootTrash&) const { return 15; }
        std::optional<double> operator()(const InspectPath&) const { return 120; }
        std::optional<double> operator()(const SpotlightStatus&) const { return 15; }
        std::optional<double> operator()(const SpotlightIndexSize&) const { return 120; }
        std::optional<double> operator()(const SpotlightRebuild&) const { return std::nullopt; }
    };
    return std::visit(Timeout{}, value);
}

}  // namespace qm
