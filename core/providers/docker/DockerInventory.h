#pragma once

#include <vector>

#include "core/providers/docker/DockerBuildCache.h"
#include "core/providers/docker/DockerContainer.h"
#include "core/providers/docker/DockerImage.h"
#include "core/providers/docker/DockerVolume.h"

namespace qm {

// What one Docker scan read from the docker tool, each list in the order docker listed the
// objects; containers that only the container list reported follow the others. Lives for one
// scan and is never saved.
struct DockerInventory {
    std::vector<DockerContainer> containers;
    std::vector<DockerImage> images;
    std::vector<DockerVolume> volumes;
    std::vector<DockerBuildCache> buildCache;

    bool operator==(const DockerInventory&) const = default;
};

}  // namespace qm
