#pragma once

#include "core/base/Timestamp.h"
#include "core/model/Json.h"

namespace qm::testing {

// The point in time an ISO 8601 text such as "2026-03-01T10:00:00Z" names.
inline Timestamp at(const char* iso) { return *json::detail::isoTime(iso); }

}  // namespace qm::testing
