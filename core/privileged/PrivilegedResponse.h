#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>
#include "core/base/Hashing.h"
#include "core/model/ByteCount.h"
#include "core/model/ContentInspection.h"
#include "core/model/Json.h"
#include "core/model/SizeMeasurement.h"
#include "core/model/TrashEntry.h"
#include "core/privileged/SpotlightRawStatus.h"

namespace qm {

// The privileged helper's answer to one request. Refusals and failures are answers, not errors;
// their reasons and notes are the helper's English texts.
struct PrivilegedResponse {
    // The helper's protocol version.
    struct Pong {
        std::string version;
        bool operator==(const Pong&) const = default;
    };
    // The removal completed.
    struct Removed {
        std::int64_t filesRemoved = 0;
        std::int64_t directoriesRemoved = 0;
        std::uint64_t bytesRemoved = 0;
        std::int64_t keptUnreviewed = 0;
        bool operator==(const Removed&) const = default;
    };
    // The removal began and stopped at an error: what was removed so far and what is left.
    struct Stopped {
        std::int64_t filesRemoved = 0;
        std::int64_t directoriesRemoved = 0;
        std::uint64_t bytesRemoved = 0;
        std::int64_t left = 0;
        std::string reason;
        bool operator==(const Stopped&) const = default;
    };
    // One entry per item directly inside the root user's Trash.
    struct TrashListing {
        std::vector<TrashEntry> entries;
        bool operator==(const TrashListing&) const = default;
    };
    // The read-only inspection of a path.
    struct Inspected {
        SizeMeasurement size;
        ContentInspection inspection;
        bool operator==(const Inspected&) const = default;
    };
    struct SpotlightStatus {
        SpotlightRawStatus status;
        bool operator==(const SpotlightStatus&) const = default;
    };
    // The size of the index folder, present only when the helper measured all of it.
    struct SpotlightIndexSize {
        std::optional<ByteCount> size;
        std::string note;
        bool operator==(const SpotlightIndexSize&) const = default;
    };
    // The indexing tool accepted the rebuild; its output, trimmed.
    struct RebuildAccepted {
        std::string output;
        bool operator==(const RebuildAccepted&) const = default;
    };
    // The helper refused the request and changed nothing.
    struct Rejected {
        std::string reason;
        bool operator==(const Rejected&) const = default;
    };
    // The helper took the request but could not carry it out.
    struct Failed {
        std::string reason;
        bool operator==(const Failed&) const = default;
    };

    std::variant<Pong, Removed, Stopped, TrashListing, Inspected, SpotlightStatus, SpotlightIndexSize, RebuildAccepted,
                 Rejected, Failed>
        value;

    bool operator==(const PrivilegedResponse&) const = default;
};
QM_JSON_CASE(PrivilegedResponse::Pong, "pong", version)
QM_JSON_CASE(PrivilegedResponse::Removed, "removed", filesRemoved, directoriesRemoved, bytesRemoved, keptUnreviewed)
QM_JSON_CASE(PrivilegedResponse::Stopped, "stopped", filesRemoved, directoriesRemoved, bytesRemoved, left, reason)
QM_JSON_CASE_UNLABELLED(PrivilegedResponse::TrashListing, "trashListing", entries)
QM_JSON_CASE(PrivilegedResponse::Inspected, "inspected", size, inspection)
QM_JSON_CASE_UNLABELLED(PrivilegedResponse::SpotlightStatus, "spotlightStatus", status)
// One unlabelled value ("_0", left out when absent) beside the labelled "note".
[[maybe_unused]] constexpr std::string_view qmJsonCaseName(std::type_identity<PrivilegedResponse::SpotlightIndexSize>) {
    return "spotlightIndexSize";
}
template <std::same_as<PrivilegedResponse::SpotlightIndexSize> QmJsonType>
auto qmJsonFields(std::type_identity<QmJsonType>) {
    using Case = PrivilegedResponse::SpotlightIndexSize;
    return std::make_tuple(json::Field<Case, std::optional<ByteCount>>{"_0", &Case::size},
                           json::Field<Case, std::string>{"note", &Case::note});
}

QM_JSON_CASE(PrivilegedResponse::RebuildAccepted, "rebuildAccepted", output)
QM_JSON_CASE(PrivilegedResponse::Rejected, "rejected", reason)
QM_JSON_CASE(PrivilegedResponse::Failed, "failed", reason)
QM_JSON_WRAPPER(PrivilegedResponse, value)

}  // namespace qm

template <>
struct std::hash<qm::PrivilegedResponse> : qm::WrappedValueHash<qm::PrivilegedResponse> {};
