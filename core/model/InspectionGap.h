#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "core/base/Hashing.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

namespace qm {

// Why an inspection of a folder's contents is incomplete.
struct InspectionGap {
    // Locations inside that could not be read.
    struct AccessDenied {
        std::int64_t count;
        bool operator==(const AccessDenied&) const = default;
    };
    // The walk stopped at its entry budget.
    struct EntryBudget {
        std::int64_t limit = 0;
        bool operator==(const EntryBudget&) const = default;
    };
    // The walk stopped at its time budget.
    struct TimeBudget {
        std::int64_t seconds = 0;
        bool operator==(const TimeBudget&) const = default;
    };
    // Folders below the depth limit were not opened.
    struct DepthLimit {
        std::int64_t depth = 0;
        bool operator==(const DepthLimit&) const = default;
    };
    // The walk was abandoned because the disk did not answer.
    struct Stalled {
        std::int64_t seconds = 0;
        bool operator==(const Stalled&) const = default;
    };
    // A location inside is excluded from scanning.
    struct ExcludedLocation {
        std::string path;
        bool operator==(const ExcludedLocation&) const = default;
    };
    // Items stored only in the cloud, not downloaded.
    struct CloudItems {
        std::int64_t count = 0;
        bool operator==(const CloudItems&) const = default;
    };
    // Items on another volume, not crossed into.
    struct OtherVolume {
        std::int64_t count = 0;
        bool operator==(const OtherVolume&) const = default;
    };
    // Something inside was unreadable, for the given reason.
    struct Unreadable {
        LocalizedMessage reason;
        bool operator==(const Unreadable&) const = default;
    };
    // The scan was cancelled during the walk.
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };

    std::variant<AccessDenied, EntryBudget, TimeBudget, DepthLimit, Stalled, ExcludedLocation, CloudItems, OtherVolume,
                 Unreadable, Cancelled>
        value;

    // The gap's text. The entry budget's limit is grouped for the current locale; every other
    // number is plain digits. An unreadable gap is its own reason.
    LocalizedMessage message() const;
    // Whether a walk with this gap counted only part of the item: all but cloud items and
    // other-volume items.
    bool makesSizePartial() const;

    bool operator==(const InspectionGap&) const = default;
};

QM_JSON_CASE(InspectionGap::AccessDenied, "accessDenied", count)
QM_JSON_CASE(InspectionGap::EntryBudget, "entryBudget", limit)
QM_JSON_CASE(InspectionGap::TimeBudget, "timeBudget", seconds)
QM_JSON_CASE_UNLABELLED(InspectionGap::DepthLimit, "depthLimit", depth)
QM_JSON_CASE(InspectionGap::Stalled, "stalled", seconds)
QM_JSON_CASE(InspectionGap::ExcludedLocation, "excludedLocation", path)
QM_JSON_CASE(InspectionGap::CloudItems, "cloudItems", count)
QM_JSON_CASE(InspectionGap::OtherVolume, "otherVolume", count)
QM_JSON_CASE_UNLABELLED(InspectionGap::Unreadable, "unreadable", reason)
QM_JSON_CASE(InspectionGap::Cancelled, "cancelled")
QM_JSON_WRAPPER(InspectionGap, value)

}  // namespace qm

template <>
struct std::hash<qm::InspectionGap> : qm::WrappedValueHash<qm::InspectionGap> {};
