#pragma once

#include "core/model/ProviderID.h"

// Source identifiers that code outside their own source compares against: the one place they are
// written.
namespace qm::ProviderIDs {

// The Plugin Cleaner, the only source that may move a recognised plug-in bundle; it is no
// registered provider.
inline const ProviderID pluginCleaner{"pluginCleaner"};
// Hidden-folder caches, the only source whose cleanup-rule units may be removed.
inline const ProviderID hiddenHomeCleanup{"hiddenHomeCleanup"};

}  // namespace qm::ProviderIDs
