#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/Candidate.h"
#include "core/model/ProtectionDecision.h"
#include "core/providers/docker/DockerInventory.h"

namespace qm {

class ScanContext;

// Turns the records of one inventory into candidates, reading the other records where one
// depends on them (the containers that use an image or mount a volume). Every Docker candidate
// is from the source "docker", needs Docker running, is never recommended and keeps its full
// identifier in its id, kind, location and deletion method; a record that must not be removed
// is still listed, held back by a blocking restriction or, when protected, by having no method.
// Holds references to the inventory and the context, which must outlive it.
class DockerCandidateBuilder {
public:
    DockerCandidateBuilder(const DockerInventory& inventory, const ScanContext& context);

    // Class "reviewFirst" (or protected), removable with dockerRemoveContainer; a running one is
    // held back by a manual review.
    Candidate container(const DockerContainer& container) const;
    // Class "reviewFirst" (or protected), removable with dockerRemoveImage; one that containers
    // of the inventory use is held back by the dependency.
    Candidate image(const DockerImage& image) const;
    // Class "reviewFirst", removable with dockerRemoveBuildCache; one in use by a build is held
    // back by a manual review. None for a record without an id.
    std::optional<Candidate> buildCache(const DockerBuildCache& record) const;
    // Class "personalData" (or protected), removable with dockerRemoveVolume; one that a
    // container mounts, or that docker counts links to, is held back by the dependency.
    Candidate volume(const DockerVolume& volume) const;

    // Whether a container in this state holds running processes: "Up ..." and "running", and
    // also "paused" and "restarting", which docker counts as running too.
    static bool isRunning(std::string_view state);
    // The first 12 characters of an identifier, all of it when shorter.
    static std::string shortened(std::string_view id);

private:
    // A size as docker reported it.
    static SizeMeasurement reported(const std::optional<ByteCount>& logical, const std::optional<ByteCount>& allocated);
    // The texts in order with ", " between each two; empty texts keep their place.
    static std::string commaJoined(const std::vector<std::string>& texts);
    // A candidate with every field that all Docker candidates share.
    CandidateFields commonFields(std::string group, CandidateKind kind, std::string location) const;
    // The lines that show why the profile's Docker rules protect an object.
    static std::vector<Evidence> protectionLines(const ProtectionDecision& decision);

    const DockerInventory& inventory_;
    const ScanContext& context_;
};

}  // namespace qm
