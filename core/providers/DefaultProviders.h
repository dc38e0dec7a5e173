#pragma once

#include <memory>
#include <vector>

#include "core/scan/CandidateProvider.h"

// The registry's list of sources lives here, above the providers it makes; the identifiers and
// descriptors stay with the scan framework (core/scan/ProviderRegistry.h).
namespace qm::ProviderRegistry {

// A new list of the registered providers in registry order; every call builds a new list.
std::vector<std::shared_ptr<const CandidateProvider>> defaultProviders();

}  // namespace qm::ProviderRegistry
