#pragma once

#include <cstdint>
#include <optional>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

namespace qm {

// The review priority a source gives a candidate; written as its number. Ordered by that number,
// so `reviewFirst` < `checkDependencies` < `keepByDefault`.
enum class Priority : std::int8_t { reviewFirst = 1, checkDependencies = 2, keepByDefault = 3 };
QM_JSON_INTEGER_ENUM(Priority, reviewFirst, checkDependencies, keepByDefault)

// The priority a raw number names; none for any number but 1, 2 and 3.
std::optional<Priority> priorityFromRawValue(std::int64_t raw);

// The priority's title from the message catalog ("1 — review first"...).
LocalizedMessage title(Priority priority);

}  // namespace qm
