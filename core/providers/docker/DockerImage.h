#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/model/ByteCount.h"

namespace qm {

// One image as one scan read it: the disk usage listing, then the image details.
struct DockerImage {
    std::string id;  // "sha256:" and 64 digits, or a shortened id, as docker printed it
    // "repository:tag" texts; from the disk usage listing exactly one, "<none>" for a missing part.
    std::vector<std::string> repoTags;
    std::optional<ByteCount> size;
    std::optional<ByteCount> sharedSize;  // bytes shared with other images
    std::optional<ByteCount> uniqueSize;  // bytes only this image holds
    std::int64_t containers = 0;          // docker's own count; never consulted for use
    std::map<std::string, std::string> labels;

    bool operator==(const DockerImage&) const = default;
};

}  // namespace qm
