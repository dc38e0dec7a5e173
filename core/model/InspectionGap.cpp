/*
 * Turns a recorded gap into text by visiting the variant, and tells from the alternative it holds
 * whether the size is partial. Both methods only read the value.
 */
#include "core/model/InspectionGap.h"

#include "core/catalog/L.h"
#include "core/catalog/NumberFormatting.h"

namespace qm {

LocalizedMessage InspectionGap::message() const {
    namespace fs = L::core::fs;
    // Every branch returns, so each alternative needs its own line here: one left out would
    // compile, yet reach the end of the lambda without a result.
    return std::visit(
        []<class C>(const C& gap) -> LocalizedMessage {
            if constexpr (std::is_same_v<C, AccessDenied>) return fs::gapLocationsUnreadable(gap.count);
            if constexpr (std::is_same_v<C, EntryBudget>) {
                return fs::gapEntryBudget(currentNumberFormatter()->grouped(gap.limit));
            }
            if constexpr (std::is_same_v<C, TimeBudget>) return fs::gapTimeBudget(gap.seconds);
            if constexpr (std::is_same_v<C, DepthLimit>) return fs::gapDepthLimit(gap.depth);
            if constexpr (std::is_same_v<C, Stalled>) return fs::gapStalled(gap.seconds);
            if constexpr (std::is_same_v<C, ExcludedLocation>) return fs::gapExcludedLocation(gap.path);
            if constexpr (std::is_same_v<C, CloudItems>) return fs::gapCloudItems(gap.count);
            if constexpr (std::is_same_v<C, OtherVolume>) return fs::gapOtherVolume(gap.count);
            if constexpr (std::is_same_v<C, Unreadable>) return gap.reason;
            if constexpr (std::is_same_v<C, Cancelled>) return fs::gapCancelled();
        },
        value);
}

// Names the exceptions, so an alternative added to the variant counts as partial until it is
// listed here.
bool InspectionGap::makesSizePartial() const {
    return !std::holds_alternative<CloudItems>(value) && !std::holds_alternative<OtherVolume>(value);
}

}  // namespace qm
