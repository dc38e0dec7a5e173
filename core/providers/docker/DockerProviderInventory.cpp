/*
 * Fills the inventory by running up to four docker commands in a fixed order: the disk usage
 * listing, the container list, then one inspect call for containers and one for images. Each step
 * works on the same inventory, and a failed step does not stop those after it. Only the disk usage
 * step leaves a reason in the result; when one of the others fails, its details are simply absent.
 */
#include "core/catalog/L.h"
#include "core/providers/docker/DockerOutput.h"
#include "core/providers/docker/DockerProvider.h"
#include "core/scan/ScanContext.h"
#include "core/system/ToolRunner.h"

namespace qm {
namespace {

constexpr double kDiskUsageTimeout = 120;
constexpr double kListTimeout = 60;

// The ids go last, after the subcommand and its flags, so a single docker call covers them all.
std::vector<std::string> withIDs(std::vector<std::string> arguments, const std::vector<std::string>& ids) {
    arguments.insert(arguments.end(), ids.begin(), ids.end());
    return arguments;
}

}  // namespace

std::shared_ptr<ToolRunning> DockerProvider::toolsOf(const ScanContext& context) {
    return context.tools ? context.tools : std::make_shared<ToolRunner>();
}

DockerInventoryLoad DockerProvider::loadInventory(const ToolPath& docker, const ScanContext& context) const {
    const auto tools = toolsOf(context);
    DockerInventoryLoad load;
    DockerInventory& inventory = load.inventory;

    const auto usage = tools->run(docker, {"system", "df", "-v", "--format", "{{json .}}"}, kDiskUsageTimeout);
    // Tested before the general failure, so that a timeout gets its own reason.
    if (usage.timedOut) {
        load.incompleteReason = L::core::docker::coverageDiskUsageTimedOut();
    } else if (!usage.succeeded()) {
        load.incompleteReason = L::core::docker::coverageDiskUsageFailed();
    } else if (!DockerOutput::readDiskUsage(usage.stdoutText(), inventory, maxOutputBytes_)) {
        load.incompleteReason = L::core::docker::coverageDiskUsageUnreadable();
    }

    const auto list = tools->run(docker, {"ps", "-a", "--no-trunc", "--format", "{{json .}}"}, kListTimeout);
    if (list.succeeded()) DockerOutput::mergeContainerList(list.stdoutText(), inventory, maxOutputBytes_);

    // The ids are picked from the inventory as filled so far, so this has to follow both listings.
    // With no ids the call is skipped, because docker inspect needs at least one argument.
    if (const auto ids = DockerOutput::inspectableContainerIDs(inventory); !ids.empty()) {
        const auto details = tools->run(docker, withIDs({"inspect", "--format", "{{json .}}"}, ids), kListTimeout);
        if (details.succeeded()) DockerOutput::applyContainerDetails(details.stdoutText(), inventory, maxOutputBytes_);
    }
    if (const auto ids = DockerOutput::inspectableImageIDs(inventory); !ids.empty()) {
        const auto details =
            tools->run(docker, withIDs({"image", "inspect", "--format", "{{json .}}"}, ids), kListTimeout);
        if (details.succeeded()) DockerOutput::applyImageDetails(details.stdoutText(), inventory, maxOutputBytes_);
    }
    return load;
}

}  // namespace qm
