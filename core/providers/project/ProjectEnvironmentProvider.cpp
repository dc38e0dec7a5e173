#include "core/providers/project/ProjectEnvironmentProvider.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <memory>

#include "core/base/NameText.h"
#include "core/fs/DirectoryStream.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/ListDirectory.h"
#include "core/fs/PathPolicy.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/measure/WalkThreadCount.h"
#include "core/scan/PiecesInOrder.h"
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

// The folders of the listing the walk goes down into, in the listing's order.
std::vector<const MeasuredEntry*> enteredFolders(const std::vector<MeasuredEntry>& listing, std::int64_t rootDevice) {
    std::vector<const MeasuredEntry*> entered;
    for (const MeasuredEntry& entry : listing) {
        if (isEntered(entry, rootDevice)) entered.push_back(&entry);
    }
    return entered;
}

// The folders of the listing the walk goes down into, in the order the file system lists them in
// `folder`: the order a measuring walk of a folder above takes them in, so that the measurements
// it makes on its way come in the order they are asked for. In the listing's order when the names
// cannot be read again; a folder listed since goes last.
std::vector<const MeasuredEntry*> enteredInListedOrder(const std::vector<MeasuredEntry>& listing,
                                                       const FileDescriptor& folder, std::int64_t rootDevice) {
    std::vector<const MeasuredEntry*> entered = enteredFolders(listing, rootDevice);
    std::vector<std::string> names;
    if (entered.size() < 2 || ::lseek(folder.get(), 0, SEEK_SET) != 0 ||
        DirectoryStream::readNamesOf(folder.get(), names) != 0) {
        return entered;
    }
    std::unordered_map<std::string_view, std::size_t> position;
    for (std::size_t index = 0; index < names.size(); ++index) position.emplace(names[index], index);
    // Each folder's place is looked up once, not at every comparison of the sort.
    std::vector<std::pair<std::size_t, const MeasuredEntry*>> placed;
    placed.reserve(entered.size());
    for (const MeasuredEntry* entry : entered) {
        const auto found = position.find(lastPathComponent(entry->path));
        placed.emplace_back(found == position.end() ? std::numeric_limits<std::size_t>::max() : found->second, entry);
    }
    std::ranges::stable_sort(placed, {}, &std::pair<std::size_t, const MeasuredEntry*>::first);
    for (std::size_t index = 0; index < placed.size(); ++index) entered[index] = placed[index].second;
    return entered;
}

}  // namespace

ProviderDescriptor ProjectEnvironmentProvider::descriptor() const {
    return ProviderRegistry::descriptor(providerID).value();
}

std::map<std::string, ContentRole, std::less<>> ProjectEnvironmentProvider::measuredFolderNames() const {
    return {{"node_modules", ContentRole::dependencyTree}};
}

void ProjectEnvironmentProvider::scan(const ScanContext& given, const Emit& emit) const {
    // Another source's walk of a project root (the large locations' of each folder of the home)
    // measures its node_modules folders on its way: the folders are gone down into in that walk's
    // order, and its measurements waited for rather than made beside it.
    ScanContext context = given;
    context.waitsForWalksAbove = context.sharedSubtrees != nullptr;
    for (const std::string& root : context.scope.projectRoots) {
        const auto identity = lstatIdentityIfPresent(context.expand(root));
        if (!identity) continue;
        const auto normalized = PathPolicy::normalized(context.expand(root));
        if (!normalized || context.isExcludedFromScan(*normalized)) continue;
        context.control->checkpoint();
        // A project root that cannot be read gets a coverage row; a folder below it is skipped
        // without one.
        const auto listing = SourceListing::listOrReport(context, *normalized, providerID, emit);
        if (!listing) continue;
        // The folders below are opened relative to the root's, so the way to them is not resolved again.
        const auto folder = std::make_shared<const FileDescriptor>(
            ::open(normalized->c_str(), O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
        visit(*normalized, *listing, folder, 0, identity->device, context, emit);
    }
}

void ProjectEnvironmentProvider::walk(const FileDescriptor& parent, const std::string& path, int depth,
                                      std::int64_t rootDevice, const ScanContext& context, const Emit& emit) const {
    if (depth > deepestListedDepth) return;
    const auto normalized = PathPolicy::normalized(path);
    if (!normalized || context.isExcludedFromScan(*normalized)) return;
    context.control->checkpoint();
    FolderListing listing;
    try {
        listing = listFolderTypes(parent.get(), std::string(lastPathComponent(*normalized)), *normalized);
    } catch (const FileSystemError&) {
        return;
    }
    visit(*normalized, listing.entries, std::make_shared<const FileDescriptor>(std::move(listing.folder)), depth,
          rootDevice, context, emit);
}

void ProjectEnvironmentProvider::visit(const std::string& path, const std::vector<MeasuredEntry>& listing,
                                       const std::shared_ptr<const FileDescriptor>& folder, int depth,
                                       std::int64_t rootDevice, const ScanContext& context, const Emit& emit) const {
    const bool isProject = std::any_of(listing.begin(), listing.end(), [](const MeasuredEntry& entry) {
        return projectMarkers().contains(lastPathComponent(entry.path));
    });
    if (isProject) {
        if (context.protection.evaluate(path).isProtected) return;
        scanProject(path, listing, context, emit, folder->isOpen() ? folder : nullptr);
    }
    if (!folder->isOpen()) return;
    const std::vector<const MeasuredEntry*> entered = context.waitsForWalksAbove
                                                          ? enteredInListedOrder(listing, *folder, rootDevice)
                                                          : enteredFolders(listing, rootDevice);
    // A root's folders, the projects mostly, are walked on as many threads as a walk of the volume
    // reads with, their events sent in this order; the folders below, one after the other.
    const std::size_t threads = depth == 0 ? WalkThreadCount::choose(std::nullopt, rootDevice, std::nullopt) : 1;
    PiecesInOrder::run(
        entered.size(), threads,
        [&](std::size_t index, const Emit& send) {
            walk(*folder, entered[index]->path, depth + 1, rootDevice, context, send);
        },
        emit, [&context] { context.control->checkpoint(); });
}

}  // namespace qm
