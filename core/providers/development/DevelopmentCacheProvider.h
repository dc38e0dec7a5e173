#pragma once

#include <vector>

#include "core/fs/MeasuredEntry.h"
#include "core/model/ContentRole.h"
#include "core/providers/development/DevelopmentKnownCache.h"
#include "core/scan/CandidateProvider.h"

namespace qm {

// The scan source "developmentCaches": the package-manager and build caches that developer tools
// keep in the home folder for every project, from a fixed table of fifteen folders, then the old
// npm debug logs beyond the three newest. It emits only candidates, no coverage, and keeps
// nothing between scans.
class DevelopmentCacheProvider final : public CandidateProvider {
public:
    using KnownCache = DevelopmentKnownCache;
    static inline const ProviderID providerID{"developmentCaches"};

    // The registry's entry for "developmentCaches".
    ProviderDescriptor descriptor() const override;
    // Throws CancellationError from the checkpoint before each existing cache, or what the
    // candidate factory throws; candidates emitted before stay emitted.
    void scan(const ScanContext& context, const Emit& emit) const override;

    // The fifteen rows in scan order, built once.
    static const std::vector<KnownCache>& knownCaches();
    // buildOutput for compiler caches (rule "C5" or a path ending in "go-build"), else dependencyTree.
    static ContentRole contentRole(const KnownCache& cache);
    // Newest modification first; entries of equal time keep their order.
    static void sortNewestFirst(std::vector<MeasuredEntry>& entries);

private:
    void scanKnownCache(const KnownCache& cache, const ScanContext& context, const Emit& emit) const;
    // The npm debug logs beyond the three newest, unless npm, node or npx is running.
    void scanOldNpmLogs(const ScanContext& context, const Emit& emit) const;
};

}  // namespace qm
