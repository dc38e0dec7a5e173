#pragma once
#include <string>
#include "core/base/Hashing.h"

namespace qm {

// The helper accepted a Spotlight index rebuild. Every other outcome is thrown, so `accepted` is
// always true.
struct RebuildResult {
    std::string volumeMountPoint;
    bool accepted = true;
    std::string output;  // the indexing tool's output, as the helper passed it on

    bool operator==(const RebuildResult&) const = default;
};

}  // namespace qm

template <>
struct std::hash<qm::RebuildResult> {
    std::size_t operator()(const qm::RebuildResult& result) const {
        return qm::hashValues(result.volumeMountPoint, result.accepted, result.output);
    }
};
