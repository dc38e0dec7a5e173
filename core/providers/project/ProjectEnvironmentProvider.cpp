#include "core/providers/project/ProjectEnvironmentProvider.h"

#include <algorithm>

#include "core/base/NameText.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/PathPolicy.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/WalkThreadCount.h"
#include "core/scan/InOrderWork.h"
#include "core/scan/ProviderRegistry.h"
#include "core/scan/ScanContext.h"
#include "core/scan/SourceListing.h"

namespace qm {

namespace {

// Whether the walk may go down into the listed entry: a real folder on the root's volume that
// is no dependency tree, build output, bundle or other folder the walk keeps out of.
bool isEntered(const MeasuredEntry& entry, std::int64_t rootDevice) {
    using Provider = ProjectEnvironmentProvider;
    if (entry.identity.fileType != FileType::directory || entry.identity.device != rootDevice) return false;
    const std::string_view name = lastPathComponent(entry.path);
    if (Provider::skippedFolderNames().contains(name) || Provider::environmentFolderNames().contains(name) ||
        Provider::buildOutputNames().contains(name) || Provider::toolCacheNames().contains(name) ||
        name.starts_with(".build-venv")) {
        return false;
    }
    return !DirectoryMeasurer::isPackagePath(entry.path);
}

}  // namespace

struct ProjectEnvironmentProvider::Walk {
    using Listing = std::shared_ptr<const std::vector<MeasuredEntry>>;

    const ScanContext& context;
    const Emit& emit;
    std::int64_t rootDevice;
    // None: each project is scanned as it is found.
    std::optional<InOrderWork> projects;
    std::vector<std::pair<std::string, Listing>> found;
};

ProjectEnvironmentProvider::ProjectEnvironmentProvider(std::optional<std::size_t> threads) : threads_(threads) {}

ProviderDescriptor ProjectEnvironmentProvider::descriptor() const {
    return ProviderRegistry::descriptor(providerID).value();
}

void ProjectEnvironmentProvider::scan(const ScanContext& context, const Emit& emit) const {
    for (const std::string& root : context.scope.projectRoots) {
        const auto identity = lstatIdentityIfPresent(context.expand(root));
        if (!identity) continue;
        const std::size_t threads = threads_.value_or(
            std::min(mostThreads, WalkThreadCount::choose(std::nullopt, identity->device, std::nullopt)));
        Walk walking{context, emit, identity->device, std::nullopt, {}};
        if (threads > 1) walking.projects.emplace(threads, *context.control, emit);
        walk(context.expand(root), 0, walking);
        if (!walking.projects) continue;
        handOn(walking);
        // The next root's coverage row, if any, comes after this root's candidates.
        walking.projects->finish();
    }
}

void ProjectEnvironmentProvider::handOn(Walk& walking) const {
    if (walking.found.empty()) return;
    walking.projects->add([this, found = std::move(walking.found), &context = walking.context](const Emit& send) {
        for (const auto& [path, listing] : found) scanProject(path, *listing, context, send);
    });
    walking.found.clear();
}

void ProjectEnvironmentProvider::walk(const std::string& path, int depth, Walk& walking) const {
    const ScanContext& context = walking.context;
    if (depth > deepestListedDepth) return;
    const auto normalized = PathPolicy::normalized(context.expand(path));
    if (!normalized || context.isExcludedFromScan(*normalized)) return;
    context.control->checkpoint();
    // A project root that cannot be read gets a coverage row; a folder below it is skipped
    // without one.
    auto listed = depth == 0 ? SourceListing::listOrReport(context, *normalized, providerID, walking.emit)
                             : std::optional{SourceListing::listOrEmpty(*normalized)};
    if (!listed) return;
    const bool isProject = std::any_of(listed->begin(), listed->end(), [](const MeasuredEntry& entry) {
        return projectMarkers().contains(lastPathComponent(entry.path));
    });
    // A project's listing goes on to its scan, which may end after this call.
    Walk::Listing kept;
    if (isProject) {
        if (context.protection.evaluate(*normalized).isProtected) return;
        if (!walking.projects) {
            scanProject(*normalized, *listed, context, walking.emit);
        } else {
            kept = std::make_shared<const std::vector<MeasuredEntry>>(std::move(*listed));
            walking.found.emplace_back(*normalized, kept);
            if (walking.found.size() == projectsAtATime) handOn(walking);
        }
    }
    for (const MeasuredEntry& entry : kept ? *kept : *listed) {
        if (isEntered(entry, walking.rootDevice)) walk(entry.path, depth + 1, walking);
    }
}

}  // namespace qm
