#pragma once

#include <cstdint>
#include <variant>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// Whether Full Disk Access is granted, as told from the protected locations that exist.
struct FullDiskAccessStatus {
    struct Partial {
        std::int64_t readable = 0;
        std::int64_t denied = 0;
        bool operator==(const Partial&) const = default;
    };
    struct Granted {
        bool operator==(const Granted&) const = default;
    };
    struct NotGranted {
        bool operator==(const NotGranted&) const = default;
    };
    // No protected location exists to be tested.
    struct Unknown {
        bool operator==(const Unknown&) const = default;
    };

    std::variant<Partial, Granted, NotGranted, Unknown> value;

    static FullDiskAccessStatus partial(std::int64_t readable, std::int64_t denied) {
        return {Partial{readable, denied}};
    }
    static FullDiskAccessStatus granted() { return {Granted{}}; }
    static FullDiskAccessStatus notGranted() { return {NotGranted{}}; }
    static FullDiskAccessStatus unknown() { return {Unknown{}}; }

    // The status line: "Granted for every protected location on this Mac", "Not granted",
    // "Unknown (no protected location to test)" or "Partial: 1 readable, 2 not readable".
    LocalizedMessage displayText() const;

    bool operator==(const FullDiskAccessStatus&) const = default;
};

}  // namespace qm
