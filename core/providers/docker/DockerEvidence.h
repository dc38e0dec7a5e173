#pragma once

#include <optional>
#include <utility>

#include "core/model/Evidence.h"

namespace qm::DockerEvidence {

// A line of evidence read from the docker tool's output.
inline Evidence line(LocalizedMessage title, Confidence confidence,
                     std::optional<LocalizedMessage> detail = std::nullopt, std::optional<RuleID> rule = std::nullopt) {
    return Evidence{std::move(title), std::move(detail), EvidenceSource{EvidenceSource::Tool{"docker"}}, confidence,
                    std::move(rule)};
}

}  // namespace qm::DockerEvidence
