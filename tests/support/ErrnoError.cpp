/*
 * Turns errno, as the failed call left it, into a generic-category std::system_error.
 */
#include "support/ErrnoError.h"

#include <cerrno>
#include <system_error>

namespace qm::testing {

void throwErrno(const std::string& action) { throw std::system_error(errno, std::generic_category(), action); }

}  // namespace qm::testing
