#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/Restriction.h"
#include "core/providers/docker/DockerComposeEvidence.h"

// What Docker Compose labels tell about who owns a Docker object. Pure functions.
namespace qm::DockerCompose {

// The label every caller passes as the project key; ".working_dir" and ".config_files" are
// appended to it for the other two labels.
inline constexpr std::string_view projectKey = "com.docker.compose.project";

// The project the labels name, with one evidence line per Compose label found, in the order
// project ("F1"), working directory, files; all from the tool "docker" at high confidence. The
// project is the project label's value, else the last component of the working directory (one
// trailing "/" ignored). None when neither of the two is present, also when a files label is.
// A label with an empty value still counts as present.
std::optional<DockerComposeEvidence> evidence(const std::map<std::string, std::string>& labels, std::string_view key);

// `ownershipUnverified` when a name, lower-cased, contains the first word of the Compose project
// the profile knows by name, and no Compose label ties the object to any project; none otherwise.
std::optional<Restriction> ownershipRestriction(const std::vector<std::string>& names,
                                                const std::map<std::string, std::string>& labels, std::string_view key);

}  // namespace qm::DockerCompose
