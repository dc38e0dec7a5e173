/*
 * Runs one short-lived BrowserAppScan per table row, in table order, and gives each the same
 * context, emitter, factory and Library roots.
 */
#include "core/providers/browser/BrowserCacheProvider.h"

#include "core/providers/browser/BrowserCacheTables.h"
#include "core/providers/browser/BrowserCandidateTemplate.h"
#include "core/scan/ProviderRegistry.h"

namespace qm {

BrowserCacheProvider::BrowserCacheProvider() : BrowserCacheProvider(CandidateFactory::makePathCandidate) {}

BrowserCacheProvider::BrowserCacheProvider(BrowserAppScan::MakeCandidate makeCandidate)
    : makeCandidate_(std::move(makeCandidate)) {}

ProviderDescriptor BrowserCacheProvider::descriptor() const {
    return ProviderRegistry::descriptor(BrowserCandidateTemplate::providerID).value();
}

void BrowserCacheProvider::scan(const ScanContext& context, const Emit& emit) const {
    const std::string& home = context.user.homeDirectory;
    // Both roots end in a slash because the steps append folder names to them directly. Each step
    // holds this struct by reference, so it has to live until the loop ends.
    const BrowserAppScan::Scan shared{context, emit, makeCandidate_, home + "/Library/Application Support/",
                                      home + "/Library/Caches/"};
    for (const KnownApp& app : BrowserCacheTables::knownApps()) {
        // Before every row, the first included: no application is begun while the scan is paused.
        context.control->checkpoint();
        BrowserAppScan(app, shared).run();
    }
}

}  // namespace qm
