/*
 * Lists one folder level for scan sources, turning file system errors into either a coverage row
 * or a silent empty answer. Sources with a context go through the scan's shared listings first,
 * and the direct listing runs only when nothing is shared yet.
 */
#include "core/scan/SourceListing.h"

#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/ListDirectory.h"
#include "core/fs/PathPolicy.h"
#include "core/rules/UnitDiscovery.h"
#include "core/scan/CoverageEvents.h"

namespace qm::SourceListing {

std::optional<std::vector<MeasuredEntry>> listOrReport(const std::string& path, const ProviderID& source,
                                                       const CandidateProvider::Emit& emit) {
    try {
        return listDirectory(path);
    } catch (const FileSystemError& error) {
        // The second look at the path separates an unreadable folder, which gets a row, from an
        // absent one, which does not.
        if (lstatIdentityIfPresent(path)) emitNotScanned(emit, source, path, CleanupRules::unreadableMessage(error));
    }
    return std::nullopt;
}

std::optional<std::vector<MeasuredEntry>> listOrReport(const ScanContext& context, const std::string& path,
                                                       const ProviderID& source, const CandidateProvider::Emit& emit) {
    const auto normalized = PathPolicy::normalized(path);
    if (!normalized || !context.sharedListings) return listOrReport(path, source, emit);
    // A failed listing gives no value to keep, so each caller's own lambda runs and emits under
    // its own source.
    return context.sharedListings->findOrMake(*normalized, [&] { return listOrReport(path, source, emit); });
}

std::vector<MeasuredEntry> listOrEmpty(const std::string& path) {
    try {
        return listDirectory(path);
    } catch (const FileSystemError&) {
        return {};
    }
}

}  // namespace qm::SourceListing
