#pragma once

#include <optional>
#include <string>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// What the computer offers for the check now. Never saved.
struct BiometricsAvailability {
    bool canUseBiometrics = false;
    bool canUseDeviceOwnerAuthentication = false;
    std::string biometryName = "none";         // "Touch ID", "Face ID", "Optic ID" or "none"
    std::optional<LocalizedMessage> reason{};  // why a policy cannot be evaluated; none when both can

    bool operator==(const BiometricsAvailability&) const = default;
};

}  // namespace qm
