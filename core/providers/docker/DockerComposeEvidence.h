#pragma once

#include <string>
#include <vector>

#include "core/model/Evidence.h"

namespace qm {

// The Compose project that labels tie a Docker object to, and the evidence lines that show it.
struct DockerComposeEvidence {
    std::string project;
    std::vector<Evidence> evidence;

    bool operator==(const DockerComposeEvidence&) const = default;
};

}  // namespace qm
