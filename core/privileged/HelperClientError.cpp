/*
 * Turns each failure case into its localized message through one visitor, used both for message()
 * and for the text that what() returns.
 */
#include "core/privileged/HelperClientError.h"

#include <utility>

#include "core/catalog/L.h"

namespace qm {

namespace {

// std::visit needs an overload for every alternative, so a case added to the variant does not
// compile until it has a message here.
struct ClientErrorMessage {
    LocalizedMessage operator()(const HelperClientError::NoAnswer& error) const {
        return L::helper::errorNoAnswer(std::to_string(error.seconds));
    }
    LocalizedMessage operator()(const HelperClientError::AuthorizationUnavailable&) const {
        return L::helper::errorAuthorizationUnavailable();
    }
    LocalizedMessage operator()(const HelperClientError::ProxyUnavailable&) const {
        return L::helper::errorConnectionUnavailable();
    }
    LocalizedMessage operator()(const HelperClientError::RegistrationIncomplete&) const {
        return L::helper::errorRegistrationIncomplete();
    }
    LocalizedMessage operator()(const HelperClientError::NotReleaseBuild&) const {
        return L::helper::errorNotReleaseBuild();
    }
};

}  // namespace

HelperClientError::HelperClientError(Case value)
    : value_(std::move(value)), description_(std::visit(ClientErrorMessage{}, value_).english) {}

LocalizedMessage HelperClientError::message() const { return std::visit(ClientErrorMessage{}, value_); }

}  // namespace qm
