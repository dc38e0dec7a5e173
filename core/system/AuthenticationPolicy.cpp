/*
 * Builds the messages in a fixed order: how the user is confirmed comes first, the administrator
 * message second.
 */
#include "core/system/AuthenticationPolicy.h"

#include "core/catalog/L.h"

namespace qm::AuthenticationPolicy {

std::vector<LocalizedMessage> explanations(const BiometricsAvailability& availability, bool isAdmin,
                                           bool needsAdministrator) {
    std::vector<LocalizedMessage> messages{availability.canUseBiometrics
                                               ? L::auth::explanationBiometrics(availability.biometryName)
                                               : L::auth::explanationPassword()};
    // isAdmin matters only here; a plan without administrator work gets one message whatever the
    // account.
    if (needsAdministrator) {
        messages.push_back(isAdmin ? L::auth::explanationAdminHelper() : L::auth::explanationNotAdmin());
    }
    return messages;
}

}  // namespace qm::AuthenticationPolicy
