#pragma once
#include <exception>
#include <string>
#include <variant>
#include "core/catalog/LocalizedMessage.h"

namespace qm {

// Why a Spotlight index rebuild was not requested or not accepted. Its description is the English
// text of its message.
class SpotlightError : public std::exception, public PresentableError {
public:
    // The service has no way to the helper.
    struct HelperUnavailable {
        bool operator==(const HelperUnavailable&) const = default;
    };
    // The local check of the person did not succeed; nothing was requested.
    struct NotAuthenticated {
        LocalizedMessage reason;
        bool operator==(const NotAuthenticated&) const = default;
    };
    // The brake or the helper refused, or the helper answered something else than an acceptance.
    struct Rejected {
        LocalizedMessage reason;
        bool operator==(const Rejected&) const = default;
    };
    using Case = std::variant<HelperUnavailable, NotAuthenticated, Rejected>;

    explicit SpotlightError(Case value);

    const Case& value() const { return value_; }
    LocalizedMessage message() const override;
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const SpotlightError& other) const { return value_ == other.value_; }

private:
    Case value_;
    std::string description_;
};

}  // namespace qm
