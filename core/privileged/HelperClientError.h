#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <variant>
#include "core/catalog/LocalizedMessage.h"

namespace qm {

// Why the helper client could not carry a call or a registration through. Its description is
// the English text of its message.
class HelperClientError : public std::exception, public PresentableError {
public:
    // The helper did not answer within the request's deadline.
    struct NoAnswer {
        std::int64_t seconds = 0;
        bool operator==(const NoAnswer&) const = default;
    };
    // No authorization form could be drawn.
    struct AuthorizationUnavailable {
        bool operator==(const AuthorizationUnavailable&) const = default;
    };
    // The socket's server is not the helper (it does not run as root).
    struct ProxyUnavailable {
        bool operator==(const ProxyUnavailable&) const = default;
    };
    // systemd took the registration but does not report the helper as installed.
    struct RegistrationIncomplete {
        bool operator==(const RegistrationIncomplete&) const = default;
    };
    // Only the release app may register or remove the helper.
    struct NotReleaseBuild {
        bool operator==(const NotReleaseBuild&) const = default;
    };
    using Case =
        std::variant<NoAnswer, AuthorizationUnavailable, ProxyUnavailable, RegistrationIncomplete, NotReleaseBuild>;

    explicit HelperClientError(Case value);

    const Case& value() const { return value_; }
    LocalizedMessage message() const override;
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const HelperClientError& other) const { return value_ == other.value_; }

private:
    Case value_;
    std::string description_;
};

}  // namespace qm
