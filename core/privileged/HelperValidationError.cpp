/*
 * Gives each refusal case its localised text. The same visitor runs in two places: the constructor
 * keeps only the English text, and message() builds the whole message again from the stored case.
 * Since the text is held by the error itself, what() can hand out a pointer that stays valid as
 * long as the error lives unchanged.
 */
#include "core/privileged/HelperValidationError.h"

#include "core/base/Hashing.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

namespace messages = L::helper;

// One overload per case and no catch-all, so a case added to the variant without its own text does
// not compile.
struct ValidationErrorMessage {
    LocalizedMessage operator()(const HelperValidationError::InvalidPath& error) const {
        return messages::validationInvalidPath(error.path);
    }
    LocalizedMessage operator()(const HelperValidationError::NotARegularUser& error) const {
        return messages::validationNotRegularUser(error.uid);
    }
    LocalizedMessage operator()(const HelperValidationError::SystemProtected& error) const {
        return messages::validationSystemLocation(error.path);
    }
    LocalizedMessage operator()(const HelperValidationError::OutsideAllowedRoots& error) const {
        return messages::validationOutsideAllowedRoots(error.path);
    }
    LocalizedMessage operator()(const HelperValidationError::SymlinkInPath& error) const {
        return messages::validationSymlinkInPath(error.path);
    }
    LocalizedMessage operator()(const HelperValidationError::NotAMountPoint& error) const {
        return messages::validationNotMountPoint(error.volume);
    }
    LocalizedMessage operator()(const HelperValidationError::TokenMismatch&) const {
        return messages::validationTokenMismatch();
    }
    LocalizedMessage operator()(const HelperValidationError::VolumeNotEligible& error) const {
        return messages::validationVolumeNotEligible(error.volume);
    }
    // Both uids have the same type, so swapping them would still compile: the one named in the
    // removal goes first, then the connection's.
    LocalizedMessage operator()(const HelperValidationError::CallerMismatch& error) const {
        return messages::validationCallerMismatch(error.claimed, error.connection);
    }
    LocalizedMessage operator()(const HelperValidationError::Protected& error) const {
        return messages::validationProtected(error.reason);
    }
};

}  // namespace

// value_ is declared before description_ and so is initialised first. The text must be read from
// value_, since the parameter has already been moved from; reversing the two fields in the class
// would visit a variant not yet constructed.
HelperValidationError::HelperValidationError(Case value)
    : value_(std::move(value)), description_(std::visit(ValidationErrorMessage{}, value_).english) {}

LocalizedMessage HelperValidationError::message() const { return std::visit(ValidationErrorMessage{}, value_); }

}  // namespace qm

// Equal cases describe themselves alike, so the case and its text cover what equality compares.
std::size_t std::hash<qm::HelperValidationError>::operator()(const qm::HelperValidationError& error) const {
    return qm::hashValues(error.value().index(), error.description());
}
