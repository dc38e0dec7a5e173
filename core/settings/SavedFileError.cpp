/*
 * Keeps the English text from construction on, so the pointer from what() stays valid while the
 * error lives.
 */
#include "core/settings/SavedFileError.h"

#include "core/catalog/L.h"

namespace qm {

SavedFileError::SavedFileError(Readable value)
    : value_(std::move(value)), description_(L::files::errorReadableNotSetAside(value_.fileName).english) {}

LocalizedMessage SavedFileError::message() const { return L::files::errorReadableNotSetAside(value_.fileName); }

}  // namespace qm
