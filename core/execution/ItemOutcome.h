#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/base/Hashing.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/ByteCount.h"
#include "core/model/Json.h"

namespace qm {

// What happened to one plan item in a removal run. Every removal routine returns one; problems
// are outcomes with their reasons, never exceptions.
struct ItemOutcome {
    // The item no longer exists; `bytes` is what the removal counted as freed, when it counts.
    struct Removed {
        std::optional<ByteCount> bytes;
        bool operator==(const Removed&) const = default;
    };
    // The item now lies in the Trash at `location`.
    struct MovedToTrash {
        std::string location;
        bool operator==(const MovedToTrash&) const = default;
    };
    // Part of the item was removed; `kept` entries are still there, for `reason`.
    struct PartiallyRemoved {
        std::optional<ByteCount> bytes;
        std::int64_t kept;
        LocalizedMessage reason;
        bool operator==(const PartiallyRemoved&) const = default;
    };
    // A check refused the item; nothing was changed.
    struct Skipped {
        LocalizedMessage reason;
        bool operator==(const Skipped&) const = default;
    };
    // An error of the file system, a tool or the helper stopped the item.
    struct Failed {
        LocalizedMessage reason;
        bool operator==(const Failed&) const = default;
    };
    // The run was cancelled before the item began, or a check inside it saw the cancel request.
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };

    std::variant<Removed, MovedToTrash, PartiallyRemoved, Skipped, Failed, Cancelled> value;

    static ItemOutcome skipped(LocalizedMessage reason) { return {Skipped{std::move(reason)}}; }
    static ItemOutcome failed(LocalizedMessage reason) { return {Failed{std::move(reason)}}; }

    template <class Case>
    bool is() const {
        return std::holds_alternative<Case>(value);
    }

    bool operator==(const ItemOutcome&) const = default;
};

QM_JSON_CASE(ItemOutcome::Removed, "removed", bytes)
QM_JSON_CASE(ItemOutcome::MovedToTrash, "movedToTrash", location)
QM_JSON_CASE(ItemOutcome::PartiallyRemoved, "partiallyRemoved", bytes, kept, reason)
QM_JSON_CASE(ItemOutcome::Skipped, "skipped", reason)
QM_JSON_CASE(ItemOutcome::Failed, "failed", reason)
QM_JSON_CASE(ItemOutcome::Cancelled, "cancelled")
QM_JSON_WRAPPER(ItemOutcome, value)

}  // namespace qm

template <>
struct std::hash<qm::ItemOutcome> {
    std::size_t operator()(const qm::ItemOutcome& outcome) const { return qm::hashValue(outcome.value); }
};
