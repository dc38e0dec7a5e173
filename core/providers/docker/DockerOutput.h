#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/Json.h"
#include "core/providers/docker/DockerInventory.h"

// Reading what the docker tool printed into an inventory. Pure functions of their text: every
// kind of output (truncated, not JSON, of the wrong shape, oversized) gives the defaults the
// reading rules name, never an error, and each reading is linear or close to it in the output's
// size. Identifiers handed back to docker are only those that pass the identifier checks, and
// only such identifiers match a details line.
namespace qm::DockerOutput {

// Output beyond this size is not read at all: more than any real inventory prints. Each reading
// below takes the size as its last argument; tests pass a small one.
inline constexpr std::size_t maxOutputBytes = 64 * 1024 * 1024;

// The whole output as one JSON object or array; none when it is not JSON, another kind of value
// or too large.
std::optional<json::Value> document(std::string_view output, std::size_t maxBytes = maxOutputBytes);

// Calls `apply` with each line (split at line feeds, empty lines dropped) that parses to an
// object by itself; nothing at all for an output too large.
void forEachObjectLine(std::string_view output, const std::function<void(const json::Value&)>& apply,
                       std::size_t maxBytes = maxOutputBytes);

// Whether the daemon answered "info": one object without server errors ("ServerErrors" missing or
// an empty array) that has "ID" or "ServerVersion".
bool daemonAnswers(std::string_view output, std::size_t maxBytes = maxOutputBytes);

// Appends the images, containers, volumes and build-cache records of the disk usage listing, in
// this order of kinds. False when the output is not one JSON object (nothing is appended then).
bool readDiskUsage(std::string_view output, DockerInventory& inventory, std::size_t maxBytes = maxOutputBytes);

// Merges the container list (one object per line) into the containers: a container whose id is
// a prefix of the listed one's, or the other way round, takes the listed one's id, name, state,
// labels and mounts; a container matched by none is appended. Only checked container ids match
// by prefix; any other id matches only itself, and an empty id matches nothing.
void mergeContainerList(std::string_view output, DockerInventory& inventory, std::size_t maxBytes = maxOutputBytes);

// The ids to pass to "inspect": every container id that is a container id by the identifier
// checks, in list order.
std::vector<std::string> inspectableContainerIDs(const DockerInventory& inventory);
// Applies container details (one object per line): the first inspectable container whose id is
// the line's "Id" or a prefix of it takes its image id, state, labels and mounts. A line whose
// "Id" is not a container id is skipped.
void applyContainerDetails(std::string_view output, DockerInventory& inventory, std::size_t maxBytes = maxOutputBytes);

// The ids to pass to "image inspect": every image id that is an image id by the identifier
// checks, in list order.
std::vector<std::string> inspectableImageIDs(const DockerInventory& inventory);
// Applies image details (one object per line): the first inspectable image whose id stands in the
// line's "Id" takes that "Id", its tags (when not empty) and its labels. A line whose "Id" is not
// an image id is skipped.
void applyImageDetails(std::string_view output, DockerInventory& inventory, std::size_t maxBytes = maxOutputBytes);

}  // namespace qm::DockerOutput
