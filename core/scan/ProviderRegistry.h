#pragma once
#include <optional>
#include <vector>
#include "core/model/ProviderID.h"
#include "core/scan/ProviderDescriptor.h"

// The fifteen scan sources in their fixed order. A namespace without instances. The list of
// providers themselves, defaultProviders(), is made above the providers, in
// core/providers/DefaultProviders.h: the scan framework never includes a provider.
namespace qm::ProviderRegistry {

// The fifteen source identifiers in registry order, built once and shared.
const std::vector<ProviderID>& allProviderIDs();

// The fifteen descriptors in registry order, built once and shared. Each provider answers its
// own entry from here.
const std::vector<ProviderDescriptor>& allDescriptors();

// The registered descriptor of a source; none for an identifier outside the fifteen (such as
// "pluginCleaner").
std::optional<ProviderDescriptor> descriptor(const ProviderID& id);

}  // namespace qm::ProviderRegistry
