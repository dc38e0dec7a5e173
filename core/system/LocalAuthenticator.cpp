/*
 * Asks the platform whether the device owner can be checked, runs the check, and turns the answers
 * into outcomes and messages. Each operation works on one context from makeContext_ and asks
 * canEvaluate before it goes on. A LocalizedMessage reason is rendered first and passed to the
 * string overload, which shows the prompt. errorMessage gives the text for a context error, while
 * the choice of outcome is made in authenticate.
 */
#include "core/system/LocalAuthenticator.h"

#include "core/catalog/L.h"

namespace qm {

namespace {

using Context = AuthenticationContext;
using AuthOutcome = AuthenticationOutcome;

// Values other than 1, 2 and 4 give "none", 3 and 0 included, so the caller has a text in every
// case.
std::string biometryName(int type) {
    switch (type) {
        case 1:
            return "Touch ID";
        case 2:
            return "Face ID";
        case 4:
            return "Optic ID";
        default:
            return "none";
    }
}

}  // namespace

LocalAuthenticator::LocalAuthenticator(std::function<std::string(const LocalizedMessage&)> present,
                                       std::function<std::unique_ptr<AuthenticationContext>()> makeContext)
    : present_(std::move(present)), makeContext_(std::move(makeContext)) {}

LocalizedMessage LocalAuthenticator::errorMessage(const AuthenticationContext::Error& error) {
    // The error's isAuthenticationError is not looked at here. A code without a message of its own
    // keeps the description that came with the error.
    switch (error.code) {
        case Context::biometryLockout:
            return L::auth::biometryLockout();
        case Context::biometryNotEnrolled:
            return L::auth::biometryNotEnrolled();
        case Context::biometryNotAvailable:
            return L::auth::biometryNotAvailable();
        case Context::passcodeNotSet:
            return L::auth::passcodeNotSet();
        default:
            return error.description;
    }
}

BiometricsAvailability LocalAuthenticator::availability() {
    const auto context = makeContext_();
    const auto biometrics = context->canEvaluate(Context::Policy::biometrics);
    const auto owner = context->canEvaluate(Context::Policy::deviceOwner);
    BiometricsAvailability result;
    result.canUseBiometrics = biometrics.canEvaluate;
    result.canUseDeviceOwnerAuthentication = owner.canEvaluate;
    // The platform's context knows its biometry type only after a canEvaluate call, so this read
    // has to stay below the two checks above.
    result.biometryName = biometryName(context->biometryType());
    // The biometrics error wins, and a reason can stand beside a usable check: with no finger
    // enrolled but a password set, canUseBiometrics is false, canUseDeviceOwnerAuthentication is
    // true and the reason tells of the enrolment.
    if (biometrics.error) {
        result.reason = errorMessage(*biometrics.error);
    } else if (owner.error) {
        result.reason = errorMessage(*owner.error);
    }
    return result;
}

AuthenticationOutcome LocalAuthenticator::authenticate(const LocalizedMessage& reason) {
    return authenticate(present_(reason));
}

AuthenticationOutcome LocalAuthenticator::authenticate(const std::string& reason) {
    const auto cancelTitle = present_(L::common::cancel());
    const auto context = makeContext_();
    context->setCancelTitle(cancelTitle);
    if (const auto owner = context->canEvaluate(Context::Policy::deviceOwner); !owner.canEvaluate) {
        return {AuthOutcome::Unavailable{owner.error ? errorMessage(*owner.error) : L::auth::unavailable()}};
    }
    // Asked before the prompt and used only to word the success. A negative answer stops nothing,
    // because the device-owner policy still takes the password.
    const bool biometrics = context->canEvaluate(Context::Policy::biometrics).canEvaluate;
    const auto evaluation = context->evaluate(Context::Policy::deviceOwner, reason);
    if (!evaluation.error) {
        if (evaluation.success) return {AuthOutcome::Succeeded{biometrics ? "Touch ID or password" : "Password"}};
        return {AuthOutcome::Failed{L::auth::notAuthenticated()}};
    }
    const auto& error = *evaluation.error;
    // Only an authentication error has its code compared with the cases below; for another kind
    // the same number could mean something else, so its own description is passed on.
    if (!error.isAuthenticationError) return {AuthOutcome::Failed{error.description}};
    switch (error.code) {
        case Context::userCancel:
        case Context::systemCancel:
        case Context::appCancel:
            return {AuthOutcome::Cancelled{}};
        case Context::biometryLockout:
            return {AuthOutcome::LockedOut{}};
        case Context::userFallback:
            return {AuthOutcome::Failed{L::auth::passwordFallbackFailed()}};
        case Context::passcodeNotSet:
        case Context::biometryNotAvailable:
        case Context::biometryNotEnrolled:
        // errorMessage has no case for this code, so the outcome carries the context's
        // description.
        case Context::notInteractive:
            return {AuthOutcome::Unavailable{errorMessage(error)}};
        default:
            return {AuthOutcome::Failed{errorMessage(error)}};
    }
}

}  // namespace qm
