#pragma once
#include <memory>
#include <optional>
#include <vector>
#include "core/model/ProviderID.h"
#include "core/scan/CandidateProvider.h"
#include "core/scan/ProviderDescriptor.h"

// The fifteen scan sources in their fixed order. A namespace without instances.
namespace qm::ProviderRegistry {

// A new list of the registered providers in registry order; every call builds a new list.
std::vector<std::shared_ptr<const CandidateProvider>> defaultProviders();

// The fifteen source identifiers in registry order, built once and shared.
const std::vector<ProviderID>& allProviderIDs();

// The fifteen descriptors in registry order, built once and shared. Each provider answers its
// own entry from here.
const std::vector<ProviderDescriptor>& allDescriptors();

// The registered descriptor of a source; none for an identifier outside the fifteen (such as
// "pluginCleaner").
std::optional<ProviderDescriptor> descriptor(const ProviderID& id);

}  // namespace qm::ProviderRegistry
