#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/model/ByteCount.h"

namespace qm {

// One container as one scan read it from the docker tool: the disk usage listing first, then the
// container list and the container details, each later source replacing what it reports. Texts
// are as docker printed them; a missing text is empty, a missing size absent.
struct DockerContainer {
    std::string id;  // the full id once the container list reported it
    std::string name;
    std::string image;    // the image as the container names it (a tag or an id)
    std::string imageID;  // from the container details only; empty until they reported it
    std::string state;    // "exited", "Up 3 hours", "paused"...
    std::map<std::string, std::string> labels;
    std::vector<std::string> mounts;      // volume names, and host paths of bind mounts
    std::optional<ByteCount> sizeRW;      // the writable layer
    std::optional<ByteCount> sizeRootFS;  // never filled by a scan

    bool operator==(const DockerContainer&) const = default;
};

}  // namespace qm
