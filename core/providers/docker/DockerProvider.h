#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "core/providers/docker/DockerInventory.h"
#include "core/providers/docker/DockerInventoryLoad.h"
#include "core/providers/docker/DockerOutput.h"
#include "core/scan/CandidateProvider.h"
#include "core/system/ToolPath.h"
#include "core/system/ToolRunning.h"

namespace qm {

// The scan source "docker": Docker containers, images, build-cache records and volumes for review.
// Everything it knows comes from the docker command-line tool, run through the scan's tool runner
// one command after another; it never looks at Docker's files. A scan ends in one of four ways:
// no tool (one "notPresent" row), a daemon that does not answer (one "notScanned" row), the
// inventory read and its candidates emitted (then one row counting every record, "notScanned"
// with the reason when the disk usage listing gave nothing), or an error (no row). It keeps
// nothing between scans.
class DockerProvider final : public CandidateProvider {
public:
    using Container = DockerContainer;
    using Image = DockerImage;
    using Volume = DockerVolume;
    using BuildCache = DockerBuildCache;
    using Inventory = DockerInventory;
    // The docker tool to run, or none when it is not installed; asked once per scan.
    using LocateTool = std::function<std::optional<ToolPath>()>;

    // The installed docker tool at its fixed paths.
    DockerProvider();
    // The tool `locate` names; tests pass a fake tool's path, and may pass a small size beyond
    // which the tool's output is not read (DockerOutput::maxOutputBytes).
    explicit DockerProvider(LocateTool locate, std::size_t maxOutputBytes = DockerOutput::maxOutputBytes);

    // The registry's entry for "docker".
    ProviderDescriptor descriptor() const override;
    // Throws ToolError when the tool cannot be started, and CancellationError from a checkpoint
    // before a container or an image; candidates emitted before stay emitted.
    void scan(const ScanContext& context, const Emit& emit) const override;

    // Runs the disk usage listing, the container list, and the container and image details
    // (each only for ids that pass the identifier checks, and only when there is one) through the
    // context's tool runner. A command that fails or times out adds nothing; only a disk usage
    // listing that gives nothing makes the load incomplete. Throws ToolError.
    DockerInventoryLoad loadInventory(const ToolPath& docker, const ScanContext& context) const;

    // Emits one candidate per container, then per image (each after the context's checkpoint),
    // then per build-cache record with an id, then per volume (no checkpoint). Throws
    // CancellationError from a checkpoint.
    static void emitCandidates(const DockerInventory& inventory, const ScanContext& context, const Emit& emit);

private:
    // The context's tool runner, or a runner of the system's own when the context has none.
    static std::shared_ptr<ToolRunning> toolsOf(const ScanContext& context);

    LocateTool locate_;
    std::size_t maxOutputBytes_;
};

}  // namespace qm
