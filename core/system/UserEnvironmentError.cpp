/*
 * Keeps the typed reason beside a readable message built from it once, at construction. The base
 * class is initialised before value_, so describe reads the reason before it is moved. Both
 * functions treat whatever is not UnknownUser as InvalidHomeDirectory, so a third case needs a
 * branch in each.
 */
#include "core/system/UserEnvironmentError.h"

namespace qm {

namespace {

std::string describe(const UserEnvironmentError::Case& value) {
    if (const auto* unknown = std::get_if<UserEnvironmentError::UnknownUser>(&value)) {
        return "No user with uid " + std::to_string(unknown->uid) + " exists";
    }
    return "The home folder \"" + std::get<UserEnvironmentError::InvalidHomeDirectory>(value).home +
           "\" is not an absolute path";
}

}  // namespace

UserEnvironmentError::UserEnvironmentError(Case value)
    : std::runtime_error(describe(value)), value_(std::move(value)) {}

std::string UserEnvironmentError::caseName() const {
    return std::holds_alternative<UnknownUser>(value_) ? "UserEnvironmentError.unknownUser"
                                                       : "UserEnvironmentError.invalidHomeDirectory";
}

}  // namespace qm
