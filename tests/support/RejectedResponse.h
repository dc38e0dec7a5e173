#pragma once

#include <string>

#include "core/privileged/PrivilegedResponse.h"

namespace qm::testing {

// The helper's answer that refuses a request for the given reason.
inline PrivilegedResponse rejected(const std::string& reason) { return {PrivilegedResponse::Rejected{reason}}; }

}  // namespace qm::testing
