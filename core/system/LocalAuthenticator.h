#pragma once

#include <functional>
#include <memory>

#include "core/system/Authenticating.h"
#include "core/system/AuthenticationContext.h"

namespace qm {

// The check on the platform's authentication contexts: always the device-owner policy, so the login
// password is offered by itself. Keeps no state between calls: each operation makes its own context.
class LocalAuthenticator final : public Authenticating {
public:
    // `present` renders a message in the chosen language (the app runs it on the GUI thread);
    // `makeContext` makes a fresh context for one operation.
    LocalAuthenticator(std::function<std::string(const LocalizedMessage&)> present,
                       std::function<std::unique_ptr<AuthenticationContext>()> makeContext);

    BiometricsAvailability availability() override;
    AuthenticationOutcome authenticate(const std::string& reason) override;
    AuthenticationOutcome authenticate(const LocalizedMessage& reason) override;

    // The message of a context error, by its code alone.
    static LocalizedMessage errorMessage(const AuthenticationContext::Error& error);

private:
    std::function<std::string(const LocalizedMessage&)> present_;
    std::function<std::unique_ptr<AuthenticationContext>()> makeContext_;
};

}  // namespace qm
