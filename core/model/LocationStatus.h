#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "core/base/Hashing.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/ByteCount.h"
#include "core/model/Json.h"
#include "core/model/Permission.h"

namespace qm {

// How far a scan source read one location.
struct LocationStatus {
    // Read completely: `items` items of `bytes` in all. (No default member initialiser here: the
    // variant must see the first case as default-constructible while this struct is incomplete.)
    struct Scanned {
        std::int64_t items;
        ByteCount bytes;
        bool operator==(const Scanned&) const = default;
    };
    // Read incompletely: `denied` places inside could not be read, so `bytes` is a lower bound.
    struct Partial {
        std::int64_t items = 0;
        ByteCount bytes;
        std::int64_t denied = 0;
        bool operator==(const Partial&) const = default;
    };
    // Not entered, for the stated reason.
    struct NotScanned {
        LocalizedMessage reason;
        bool operator==(const NotScanned&) const = default;
    };
    // Cannot be read without the permission.
    struct AccessRequired {
        Permission permission = Permission::none;
        bool operator==(const AccessRequired&) const = default;
    };
    // The location does not exist.
    struct NotPresent {
        bool operator==(const NotPresent&) const = default;
    };

    std::variant<Scanned, Partial, NotScanned, AccessRequired, NotPresent> value;

    // The display text of the status ("Scanned · 3 items · 1.50 kB"...). Never fails.
    LocalizedMessage summary() const;
    // The texts of the two measured cases from an already formatted size; counts are plain digits
    // and only the value 1 takes the singular.
    static LocalizedMessage scannedSummary(std::int64_t items, const std::string& sizeText);
    static LocalizedMessage partialSummary(std::int64_t items, const std::string& sizeText, std::int64_t denied);

    bool operator==(const LocationStatus&) const = default;
};

QM_JSON_CASE(LocationStatus::Scanned, "scanned", items, bytes)
QM_JSON_CASE(LocationStatus::Partial, "partial", items, bytes, denied)
QM_JSON_CASE(LocationStatus::NotScanned, "notScanned", reason)
QM_JSON_CASE_UNLABELLED(LocationStatus::AccessRequired, "accessRequired", permission)
QM_JSON_CASE(LocationStatus::NotPresent, "notPresent")
QM_JSON_WRAPPER(LocationStatus, value)

}  // namespace qm

template <>
struct std::hash<qm::LocationStatus> : qm::WrappedValueHash<qm::LocationStatus> {};
