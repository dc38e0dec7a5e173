#pragma once
#include <string>
#include "core/privileged/PrivilegedResponse.h"
#include "core/protection/ProtectionEngine.h"

namespace qm::HelperInspection {

// Measures and inspects the checked path (the validator's form) without changing anything:
// `inspected` with the size and the inspection, gaps and protected items included, or `failed`
// with the description of the error met. Never throws.
PrivilegedResponse perform(const std::string& path, const ProtectionEngine& protection);

}  // namespace qm::HelperInspection
