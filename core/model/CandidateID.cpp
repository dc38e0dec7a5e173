/*
 * Derives a candidate's identifier from its kind, by joining a prefix fixed for each kind to the
 * one text the kind carries.
 */
#include "core/model/CandidateID.h"

#include <string_view>

namespace qm {
namespace {

// Both views only borrow their text, so a value must not outlive the kind it was made from.
struct Prefixed {
    std::string_view prefix;
    std::string_view payload;
};

// One overload for each alternative of the variant; an alternative without one fails to compile in
// forKind().
Prefixed prefixed(const CandidateKind::Path& kind) { return {"path:", kind.path}; }
Prefixed prefixed(const CandidateKind::DockerContainer& kind) { return {"docker.container:", kind.id}; }
Prefixed prefixed(const CandidateKind::DockerImage& kind) { return {"docker.image:", kind.id}; }
Prefixed prefixed(const CandidateKind::DockerVolume& kind) { return {"docker.volume:", kind.name}; }
Prefixed prefixed(const CandidateKind::DockerBuildCache& kind) { return {"docker.buildcache:", kind.id}; }
Prefixed prefixed(const CandidateKind::SimulatorDevice& kind) { return {"simulator.device:", kind.udid}; }
Prefixed prefixed(const CandidateKind::SimulatorRuntime& kind) { return {"simulator.runtime:", kind.id}; }
Prefixed prefixed(const CandidateKind::Information& kind) { return {"info:", kind.text}; }

}  // namespace

CandidateID CandidateID::forKind(const CandidateKind& kind) {
    return std::visit(
        [](const auto& alternative) {
            // An image with id "abc" gives "docker.image:" and "abc", joined into
            // "docker.image:abc".
            const Prefixed parts = prefixed(alternative);
            return CandidateID{SharedText(std::string(parts.prefix).append(parts.payload))};
        },
        kind.value);
}

}  // namespace qm
