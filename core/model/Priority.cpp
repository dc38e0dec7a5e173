/*
 * Converts raw numbers to priorities, and priorities to their catalog titles.
 */
#include "core/model/Priority.h"

#include "core/catalog/L.h"

namespace qm {

std::optional<Priority> priorityFromRawValue(std::int64_t raw) {
    for (const Priority priority : qmJsonIntegerValues(std::type_identity<Priority>{})) {
        // Compared at 64 bits, before any narrowing: casting the raw number to the 8-bit enum
        // first would turn 257 into 1 and accept it as reviewFirst.
        if (static_cast<std::int64_t>(priority) == raw) return priority;
    }
    return std::nullopt;
}

LocalizedMessage title(Priority priority) {
    switch (priority) {
        case Priority::reviewFirst:
            return L::core::model::priorityReviewFirst();
        case Priority::checkDependencies:
            return L::core::model::priorityCheckDependencies();
        case Priority::keepByDefault:
            return L::core::model::priorityKeepByDefault();
    }
    return {};
}

}  // namespace qm
