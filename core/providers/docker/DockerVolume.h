#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/model/ByteCount.h"

namespace qm {

// One volume of the disk usage listing.
struct DockerVolume {
    std::string name;
    std::string driver;
    std::string mountpoint;
    std::map<std::string, std::string> labels;
    std::optional<ByteCount> size;
    std::int64_t links = 0;  // how many containers use it, as docker counts them

    bool operator==(const DockerVolume&) const = default;
};

}  // namespace qm
