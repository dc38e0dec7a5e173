#pragma once

#include <string>

#include "core/catalog/LocalizedMessage.h"
#include "core/system/AuthenticationOutcome.h"
#include "core/system/BiometricsAvailability.h"

namespace qm {

// The check that the person at the computer is the user, before anything is removed and before a
// Spotlight index rebuild is asked for. It confirms presence only; the administrator's name and
// password for the helper's work are asked for separately, through the helper.
class Authenticating {
public:
    virtual ~Authenticating() = default;
    virtual BiometricsAvailability availability() = 0;
    // Blocks until the person answers; never throws.
    virtual AuthenticationOutcome authenticate(const std::string& reason) = 0;
    virtual AuthenticationOutcome authenticate(const LocalizedMessage& reason) = 0;
};

}  // namespace qm
