#pragma once

#include <optional>
#include <string>

#include "core/model/ByteCount.h"

namespace qm {

// One build-cache record of the disk usage listing.
struct DockerBuildCache {
    std::string id;
    std::string type;  // docker's "CacheType", such as "regular"
    std::optional<ByteCount> size;
    bool inUse = false;
    bool shared = false;
    std::string description;

    bool operator==(const DockerBuildCache&) const = default;
};

}  // namespace qm
