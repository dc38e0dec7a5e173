#pragma once

#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/system/BiometricsAvailability.h"

// The explanations the plan sheet shows before the user confirms: how the user is confirmed, and,
// when the plan needs the helper, what the administrator check means for this account.
namespace qm::AuthenticationPolicy {

std::vector<LocalizedMessage> explanations(const BiometricsAvailability& availability, bool isAdmin,
                                           bool needsAdministrator);

}  // namespace qm::AuthenticationPolicy
