/*
 * Turns each case of the error into the message a person reads, and keeps its English text ready
 * for `what()`.
 */
#include "core/privileged/SpotlightError.h"

#include <utility>

#include "core/catalog/L.h"

namespace qm {

namespace {

struct SpotlightErrorMessage {
    LocalizedMessage operator()(const SpotlightError::HelperUnavailable&) const {
        return L::spotlight::errorHelperUnavailable();
    }
    LocalizedMessage operator()(const SpotlightError::NotAuthenticated& error) const { return error.reason; }
    LocalizedMessage operator()(const SpotlightError::Rejected& error) const { return error.reason; }
};

}  // namespace

// `value_` is declared before `description_`, so it is already set when the visitor reads it; the
// parameter has been moved from by then. Storing the text lets `what()` return a pointer that
// lives as long as the error.
SpotlightError::SpotlightError(Case value)
    : value_(std::move(value)), description_(std::visit(SpotlightErrorMessage{}, value_).english) {}

LocalizedMessage SpotlightError::message() const { return std::visit(SpotlightErrorMessage{}, value_); }

}  // namespace qm
