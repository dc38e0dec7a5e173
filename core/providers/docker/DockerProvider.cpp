/*
 * Runs one Docker scan: finds the tool, asks the daemon, loads the inventory, emits candidates for
 * its objects and closes with a coverage event. Each return from scan follows exactly one such
 * event, saying not present, not scanned or scanned, so that missing candidates can be explained.
 * emitCandidates hands the whole inventory to one builder, because a volume's candidate depends on
 * the containers too.
 */
#include "core/providers/docker/DockerProvider.h"

#include "core/catalog/L.h"
#include "core/providers/docker/DockerCandidateBuilder.h"
#include "core/providers/docker/DockerOutput.h"
#include "core/scan/CoverageEvents.h"
#include "core/scan/ProviderRegistry.h"
#include "core/scan/ScanContext.h"

namespace qm {
namespace {

const ProviderID dockerSource{"docker"};

void emitDockerCoverage(const CandidateProvider::Emit& emit, LocationStatus status) {
    emitCoverage(emit, dockerSource, L::core::docker::coverageLocation().english, std::move(status));
}

}  // namespace

DockerProvider::DockerProvider() : DockerProvider(ToolPath::installedDocker) {}

DockerProvider::DockerProvider(LocateTool locate, std::size_t maxOutputBytes)
    : locate_(std::move(locate)), maxOutputBytes_(maxOutputBytes) {}

ProviderDescriptor DockerProvider::descriptor() const { return ProviderRegistry::descriptor(dockerSource).value(); }

void DockerProvider::scan(const ScanContext& context, const Emit& emit) const {
    const auto docker = locate_();
    if (!docker) {
        emitDockerCoverage(emit, {LocationStatus::NotPresent{}});
        return;
    }
    const auto info = toolsOf(context)->run(*docker, {"info", "--format", "{{json .}}"}, 20);
    // Success of the command is not enough: its output must also show that the daemon replied.
    if (!info.succeeded() || !DockerOutput::daemonAnswers(info.stdoutText(), maxOutputBytes_)) {
        emitDockerCoverage(emit, {LocationStatus::NotScanned{L::core::docker::coverageNotRunning()}});
        return;
    }
    const auto load = loadInventory(*docker, context);
    // Comes before the check for an incomplete load, so whatever was read, such as containers from
    // the container list, still becomes candidates even though the coverage then says not scanned.
    emitCandidates(load.inventory, context, emit);
    if (load.incompleteReason) {
        emitDockerCoverage(emit, {LocationStatus::NotScanned{*load.incompleteReason}});
        return;
    }
    const auto& inventory = load.inventory;
    // Counts records, not candidates: 2 containers, 3 images, 1 volume and 4 build-cache records
    // give 10, even if one of the 4 has no id and yielded no candidate. The byte count in the
    // event is a fixed zero, not a sum of sizes.
    const auto items =
        inventory.containers.size() + inventory.images.size() + inventory.volumes.size() + inventory.buildCache.size();
    emitDockerCoverage(emit, {LocationStatus::Scanned{static_cast<std::int64_t>(items), ByteCount::zero}});
}

void DockerProvider::emitCandidates(const DockerInventory& inventory, const ScanContext& context, const Emit& emit) {
    const DockerCandidateBuilder builder(inventory, context);
    for (const auto& container : inventory.containers) {
        context.control->checkpoint();
        emit(ScanEvent{ScanEvent::Candidate{builder.container(container)}});
    }
    for (const auto& image : inventory.images) {
        context.control->checkpoint();
        emit(ScanEvent{ScanEvent::Candidate{builder.image(image)}});
    }
    // Once the images are done the short rest runs to its end: no checkpoint below.
    for (const auto& record : inventory.buildCache) {
        if (auto candidate = builder.buildCache(record)) emit(ScanEvent{ScanEvent::Candidate{std::move(*candidate)}});
    }
    for (const auto& volume : inventory.volumes) emit(ScanEvent{ScanEvent::Candidate{builder.volume(volume)}});
}

}  // namespace qm
