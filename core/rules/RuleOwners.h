#pragma once

#include <cstdint>
#include <vector>

#include "core/model/ProcessOwner.h"
#include "core/rules/CleanupUnit.h"

namespace qm::CleanupRules {

// The programs that must not run while the unit is removed, as owners of the given user that
// block removal: Selenium Manager for Selenium downloads, the Firebase tools for an unpacked
// emulator; none for the other shapes.
std::vector<ProcessOwner> owners(const CleanupUnit& unit, std::uint32_t userID);

}  // namespace qm::CleanupRules
