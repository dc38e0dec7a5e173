#pragma once

#include "core/providers/browser/BrowserAppScan.h"
#include "core/scan/CandidateProvider.h"

namespace qm {

// The scan source "browserCaches": page, code, GPU, shader, extension, component and updater
// caches of sixteen known browsers and browser-based tools, their downloaded on-device AI models
// to review, and their browser and tool profiles as rows that can never be selected. It looks at
// the applications one after another in table order, waiting at the scan's checkpoint before
// each, and emits only candidate events, in the order it finds them. It opens no file, alters
// nothing and keeps nothing between scans.
class BrowserCacheProvider final : public CandidateProvider {
public:
    // Candidates come from CandidateFactory::makePathCandidate.
    BrowserCacheProvider();
    // Candidates come from `makeCandidate`; tests watch or fail the requests through it.
    explicit BrowserCacheProvider(BrowserAppScan::MakeCandidate makeCandidate);

    // The registry's entry for "browserCaches".
    ProviderDescriptor descriptor() const override;
    // Throws CancellationError from the checkpoint, or the first error the factory throws;
    // candidates emitted before stay emitted.
    void scan(const ScanContext& context, const Emit& emit) const override;

private:
    BrowserAppScan::MakeCandidate makeCandidate_;
};

}  // namespace qm
