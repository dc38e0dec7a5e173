#pragma once

#include <compare>
#include <functional>
#include <string>

#include "core/base/SharedText.h"

#include "core/model/CandidateKind.h"
#include "core/model/Json.h"

namespace qm {

// The identifier of one candidate, stable across scans. Unlike the raw-value identifiers it is
// written in JSON as an object with the one key "rawValue". Copies share its text.
struct CandidateID {
    SharedText rawValue;

    // The kind's prefix ("path:", "docker.image:", "info:"...) followed by its payload, unchanged.
    // No prefix begins another, so identifiers of different kinds never coincide.
    static CandidateID forKind(const CandidateKind& kind);

    std::string description() const { return rawValue; }

    auto operator<=>(const CandidateID&) const = default;
};
QM_JSON_RECORD(CandidateID, rawValue)

}  // namespace qm

template <>
struct std::hash<qm::CandidateID> {
    std::size_t operator()(const qm::CandidateID& id) const { return std::hash<qm::SharedText>{}(id.rawValue); }
};
