#pragma once
#include <memory>
#include <string>
#include "core/base/FileDescriptor.h"
#include "core/privileged/PrivilegedResponse.h"
#include "core/protection/ProtectionEngine.h"

namespace qm::HelperInspection {

// Measures and inspects the checked path (the validator's form) without changing anything:
// `inspected` with the size and the inspection, gaps and protected items included, or `failed`
// with the description of the error met. `itemFolder` is the check's (HelperMeasurement). Never
// throws.
PrivilegedResponse perform(const std::string& path, const ProtectionEngine& protection,
                           std::shared_ptr<const FileDescriptor> itemFolder = nullptr);

}  // namespace qm::HelperInspection
