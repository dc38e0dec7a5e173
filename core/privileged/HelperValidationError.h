#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <variant>
#include "core/catalog/LocalizedMessage.h"

namespace qm {

// Why the helper refuses a request before running it. Its English description is the reason of
// the `rejected` answer, which the app turns back into the message (HelperReply).
class HelperValidationError : public std::exception, public PresentableError {
public:
    // The path or volume as sent has no normal form, or was not sent in it.
    struct InvalidPath {
        std::string path;
        bool operator==(const InvalidPath&) const = default;
    };
    // The connection's uid is not a regular user's.
    struct NotARegularUser {
        std::uint32_t uid = 0;
        bool operator==(const NotARegularUser&) const = default;
    };
    // A protected system location, or a reserved name among the folded path's components.
    struct SystemProtected {
        std::string path;
        bool operator==(const SystemProtected&) const = default;
    };
    // The folded path is not strictly inside one of the allowed removal roots.
    struct OutsideAllowedRoots {
        std::string path;
        bool operator==(const OutsideAllowedRoots&) const = default;
    };
    // The first folder on the way to the item that is a symbolic link.
    struct SymlinkInPath {
        std::string path;
        bool operator==(const SymlinkInPath&) const = default;
    };
    // The volume as sent is not a mounted volume's path.
    struct NotAMountPoint {
        std::string volume;
        bool operator==(const NotAMountPoint&) const = default;
    };
    // The rebuild's confirmation token does not name this volume.
    struct TokenMismatch {
        bool operator==(const TokenMismatch&) const = default;
    };
    struct VolumeNotEligible {
        std::string volume;
        bool operator==(const VolumeNotEligible&) const = default;
    };
    // The removal names another uid than the connection's.
    struct CallerMismatch {
        std::uint32_t claimed = 0;
        std::uint32_t connection = 0;
        bool operator==(const CallerMismatch&) const = default;
    };
    // Protection, the cleanup rules or the plug-in rules hold the path back.
    struct Protected {
        LocalizedMessage reason;
        bool operator==(const Protected&) const = default;
    };
    using Case = std::variant<InvalidPath, NotARegularUser, SystemProtected, OutsideAllowedRoots, SymlinkInPath,
                              NotAMountPoint, TokenMismatch, VolumeNotEligible, CallerMismatch, Protected>;

    explicit HelperValidationError(Case value);

    const Case& value() const { return value_; }
    LocalizedMessage message() const override;
    // The English text of message(): what crosses to the app.
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const HelperValidationError& other) const { return value_ == other.value_; }

private:
    Case value_;
    std::string description_;
};

}  // namespace qm

template <>
struct std::hash<qm::HelperValidationError> {
    std::size_t operator()(const qm::HelperValidationError& error) const;
};
