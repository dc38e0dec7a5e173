#pragma once

#include <optional>
#include <string>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// One authentication context of the platform: the prompt that asks the person for biometrics or
// the login password. A new one serves one operation. Filled by the platform stand-in (a PAM check
// of the user's own password here); tests hand in a fake.
class AuthenticationContext {
public:
    // The two policies, by their platform values.
    enum class Policy { biometrics = 1, deviceOwner = 2 };

    // The platform's error codes this system tells apart.
    static constexpr int authenticationFailed = -1;
    static constexpr int userCancel = -2;
    static constexpr int userFallback = -3;
    static constexpr int systemCancel = -4;
    static constexpr int passcodeNotSet = -5;
    static constexpr int biometryNotAvailable = -6;
    static constexpr int biometryNotEnrolled = -7;
    static constexpr int biometryLockout = -8;
    static constexpr int appCancel = -9;
    static constexpr int notInteractive = -1004;

    // An error of the context: an authentication error with its code, or (not `isAuthenticationError`)
    // an error of any other kind. `description` is the platform's own text, in the user's language.
    struct Error {
        bool isAuthenticationError = true;
        int code = 0;
        LocalizedMessage description;
    };
    // Whether a policy can be evaluated now, and the error that says why not, when there is one.
    struct Capability {
        bool canEvaluate = false;
        std::optional<Error> error;
    };
    struct Evaluation {
        bool success = false;
        std::optional<Error> error;
    };

    virtual ~AuthenticationContext() = default;
    virtual void setCancelTitle(const std::string& title) = 0;
    virtual Capability canEvaluate(Policy policy) = 0;
    // Shows the prompt with the reason and waits for the person; never throws.
    virtual Evaluation evaluate(Policy policy, const std::string& reason) = 0;
    // 1 Touch ID, 2 Face ID, 4 Optic ID, anything else none.
    virtual int biometryType() const = 0;
};

}  // namespace qm
