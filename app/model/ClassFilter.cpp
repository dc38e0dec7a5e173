/*
 * Maps each filter to its fixed text and back; the way back searches with rawValue, so the texts
 * stand in one place.
 */
#include "app/model/ClassFilter.h"

namespace qm {

std::string_view rawValue(ClassFilter filter) {
    switch (filter) {
        case ClassFilter::all:
            return "All";
        case ClassFilter::recreatable:
            return "Re-creatable";
        case ClassFilter::reviewFirst:
            return "Review first";
        case ClassFilter::personal:
            return "Personal";
        case ClassFilter::protected_:
            return "Protected";
    }
    // Reached only by a value outside the enum, which then reads as "All".
    return "All";
}

std::optional<ClassFilter> classFilterFromRaw(std::string_view raw) {
    for (ClassFilter filter : allClassFilters) {
        if (rawValue(filter) == raw) return filter;
    }
    return std::nullopt;
}

}  // namespace qm
