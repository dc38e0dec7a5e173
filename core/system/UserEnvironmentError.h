#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

namespace qm {

// Why the identity of a user could not be built from the user database.
class UserEnvironmentError : public std::runtime_error {
public:
    // The user database has no entry for the uid.
    struct UnknownUser {
        std::uint32_t uid = 0;
        bool operator==(const UnknownUser&) const = default;
    };
    // The entry's home folder does not begin with "/" (an empty one included).
    struct InvalidHomeDirectory {
        std::string home;
        bool operator==(const InvalidHomeDirectory&) const = default;
    };
    using Case = std::variant<UnknownUser, InvalidHomeDirectory>;

    explicit UserEnvironmentError(Case value);
    const Case& value() const { return value_; }
    // "UserEnvironmentError.unknownUser" or "UserEnvironmentError.invalidHomeDirectory", as the
    // start-up log names the case.
    std::string caseName() const;
    bool operator==(const UserEnvironmentError& other) const { return value_ == other.value_; }

private:
    Case value_;
};

}  // namespace qm
