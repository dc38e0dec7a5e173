#pragma once

#include <string>
#include <variant>

#include "core/base/Hashing.h"
#include "core/catalog/LocalizedMessage.h"

namespace qm {

// The result of one check that the person at the computer is the user. Never saved.
struct AuthenticationOutcome {
    // Confirmed; `method` is "Touch ID or password" when biometrics were usable, else "Password".
    struct Succeeded {
        std::string method;
        bool operator==(const Succeeded&) const = default;
    };
    // The user, the system or the app cancelled the prompt.
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };
    // No confirmation is possible now.
    struct Unavailable {
        LocalizedMessage reason;
        bool operator==(const Unavailable&) const = default;
    };
    // Biometrics are locked after too many attempts.
    struct LockedOut {
        bool operator==(const LockedOut&) const = default;
    };
    // The confirmation was attempted and did not succeed.
    struct Failed {
        LocalizedMessage reason;
        bool operator==(const Failed&) const = default;
    };

    std::variant<Succeeded, Cancelled, Unavailable, LockedOut, Failed> value;

    bool isSuccess() const { return std::holds_alternative<Succeeded>(value); }

    bool operator==(const AuthenticationOutcome&) const = default;
};

}  // namespace qm
