#include "core/providers/DefaultProviders.h"

#include "core/providers/browser/BrowserCacheProvider.h"

namespace qm::ProviderRegistry {

std::vector<std::shared_ptr<const CandidateProvider>> defaultProviders() {
    // Sources join in registry order as they are built (LargeLocationProvider with topCount 30).
    return {std::make_shared<BrowserCacheProvider>()};
}

}  // namespace qm::ProviderRegistry
