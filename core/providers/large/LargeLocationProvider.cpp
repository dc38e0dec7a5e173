/*
 * Ranks the folders directly below a few roots by allocated size and emits the largest as rows. A
 * scan goes through its roots in order, and each root appends its measurements to one shared list,
 * sending coverage as it goes. Only when that list is complete is it sorted, cut and turned into
 * rows. The preparation makes the same measurements beforehand and drops the results, so it has to
 * select folders by the same tests as the scan.
 */
#include "core/providers/large/LargeLocationProvider.h"

#include <algorithm>
#include <chrono>

#include "core/base/NameText.h"
#include "core/catalog/L.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/FileSystemError.h"
#include "core/fs/ListDirectory.h"
#include "core/scan/CandidateFactory.h"
#include "core/scan/CoverageEvents.h"
#include "core/scan/ProviderRegistry.h"

namespace qm {

namespace {

namespace large = L::core::largeLocation;

template <std::size_t size>
bool isOneOf(const std::array<std::string_view, size>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The measurement of one location, its walk judged by file information only.
std::optional<MeasurementResult> measure(const ScanContext& context, const std::string& path) {
    // Preparation and scan both measure through this call, so they ask for a folder with identical
    // arguments.
    return context.measure(path, ContentRole::generic, {}, std::nullopt, false, false);
}

}  // namespace

// A negative count becomes 0: coverage is still sent but no row, and the cut after sorting can
// rely on a count that is not negative.
LargeLocationProvider::LargeLocationProvider(std::int64_t topCount) : topCount_(std::max<std::int64_t>(topCount, 0)) {}

ProviderDescriptor LargeLocationProvider::descriptor() const {
    return ProviderRegistry::descriptor(providerID).value();
}

std::vector<std::string> LargeLocationProvider::roots(const ScanContext& context) {
    // The order matters beyond the coverage records: folders of equal size are later ranked in the
    // order their roots stand here.
    std::vector<std::string> result{context.user.homeDirectory, "/Users/Shared"};
    if (context.scope.deepScan || context.scope.includeSystemLibrary) {
        result.insert(result.end(), systemRoots.begin(), systemRoots.end());
    }
    if (context.scope.includeRootCoverage) result.emplace_back("/");
    return result;
}

void LargeLocationProvider::scan(const ScanContext& context, const Emit& emit) const {
    std::vector<Measured> measured;
    for (const std::string& root : roots(context)) scanRoot(root, context, emit, measured);
    // The per-user cache folder of the system (confstr _CS_DARWIN_USER_CACHE_DIR) has no
    // counterpart on this platform, so that step is skipped.
    for (const Measured& row : sortLargestFirst(std::move(measured), topCount_)) {
        emit(ScanEvent{ScanEvent::Candidate{makeRow(context, row)}});
    }
}

CandidateProvider::Preparation LargeLocationProvider::preparation() const {
    return [](const ScanContext& context) {
        for (const std::string& root : roots(context)) {
            // The folders of "/" are only named; a root absent, not granted or unreadable is
            // reported by the scan itself.
            if (root == "/" || !lstatIdentityIfPresent(context.expand(root)) || !context.isGranted(root)) continue;
            for (const MeasuredEntry& entry : listDirectory(context.expand(root))) {
                if (isMeasured(entry, context)) measure(context, entry.path);
            }
        }
    };
}

bool LargeLocationProvider::isMeasured(const MeasuredEntry& entry, const ScanContext& context) {
    return entry.identity.fileType == FileType::directory && !context.isExcludedFromScan(entry.path);
}

void LargeLocationProvider::scanRoot(const std::string& root, const ScanContext& context, const Emit& emit,
                                     std::vector<Measured>& measured) {
    // Tested before the grant, so an absent root leaves no record at all instead of one about
    // missing access.
    if (!lstatIdentityIfPresent(context.expand(root))) return;
    if (!context.isGranted(root)) {
        emitCoverage(emit, providerID, root, {LocationStatus::NotScanned{large::coverageOutsideGrant()}});
        return;
    }
    std::vector<MeasuredEntry> entries;
    try {
        entries = listDirectory(context.expand(root));
    } catch (const FileSystemError& error) {
        if (error.isAccessDenied()) {
            // For example, a denial at "/private/var" asks for the administrator, one at
            // "/Library" for full disk access.
            const Permission needed =
                root.starts_with("/private") ? Permission::administrator : Permission::fullDiskAccess;
            emitCoverage(emit, providerID, root, {LocationStatus::AccessRequired{needed}});
        }
        // A listing error other than a denial ends this root without a record, and the scan goes
        // on with the next one.
        return;
    }
    for (const MeasuredEntry& entry : entries) {
        if (entry.identity.fileType != FileType::directory) continue;
        context.control->checkpoint();
        if (root == "/") {
            const std::string_view name = lastPathComponent(entry.path);
            // At "/", "usr" gets a record, "Library" is silent, and a folder in neither list is
            // passed over too.
            if (isOneOf(systemNames, name) && !isOneOf(silentSystemNames, name)) {
                emitCoverage(emit, providerID, entry.path,
                             {LocationStatus::NotScanned{large::coverageSystemLocation()}});
            }
            continue;
        }
        if (!isMeasured(entry, context)) continue;
        const Timestamp started = context.now();
        auto result = measure(context, entry.path);
        if (!result) continue;  // gone since the listing
        const double duration = std::chrono::duration<double>(context.now() - started).count();
        // Must come before the move below, which empties the result this record is built from.
        emit(ScanEvent{ScanEvent::Coverage{CandidateFactory::coverage(entry.path, providerID, result, duration)}});
        measured.emplace_back(entry.path, std::move(*result));
    }
}

std::vector<LargeLocationProvider::Measured> LargeLocationProvider::sortLargestFirst(std::vector<Measured> measured,
                                                                                     std::int64_t count) {
    std::ranges::stable_sort(measured, largerFirst);
    // With 42 folders and a count of 30, the last 12 are dropped. The count must not be negative,
    // as the cast would turn it into a huge size.
    if (static_cast<std::int64_t>(measured.size()) > count) measured.resize(static_cast<std::size_t>(count));
    return measured;
}

bool LargeLocationProvider::largerFirst(const Measured& first, const Measured& second) {
    const auto bytes = [](const Measured& folder) { return folder.second.size.allocated.value_or(ByteCount{0}).bytes; };
    // Strictly greater, as the sort requires: equal sizes must compare false both ways.
    return bytes(first) > bytes(second);
}

}  // namespace qm
