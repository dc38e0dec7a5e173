/*
 * Rethrows a stored exception so that catch clauses can tell its type, to word it for the user or
 * recognise a cancellation.
 */
#include "app/model/WorkOutcome.h"

#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"

namespace qm::detail {

LocalizedMessage describeWorkError(const std::exception_ptr& error) {
    try {
        // The pointer must not be null: rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return LocalizedMessage::describing(thrown);
    } catch (...) {
        return L::model::unexpectedError();
    }
}

bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace qm::detail
