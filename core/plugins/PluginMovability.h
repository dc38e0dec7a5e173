#pragma once

#include <optional>
#include <string>

#include "core/catalog/LocalizedMessage.h"

namespace qm::PluginRules {

// Why the system would not let the current user move the bundle to the Trash: it or its folder
// cannot be read or is locked, the folder or the bundle may not be changed, or a sticky folder
// keeps another owner's item. None when it may be moved. No link is followed; nothing is altered.
std::optional<LocalizedMessage> movabilityBlocker(const std::string& bundlePath);

}  // namespace qm::PluginRules
