#pragma once

#include <utility>
#include <variant>
#include <vector>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/DuplicateInfo.h"

namespace qm {

// What the duplicate verifier concluded about an archive copy: a possible copy holds the same
// bytes (with the proof), nothing could be verified because a check could not be completed
// (with the reasons, in the order they arose), or no possible copy holds the same bytes.
// Compared by case and payload; it has no JSON form.
struct DuplicateVerdict {
    struct VerifiedDuplicate {
        DuplicateInfo proof;
        bool operator==(const VerifiedDuplicate&) const = default;
    };
    struct Ambiguous {
        std::vector<LocalizedMessage> reasons;
        bool operator==(const Ambiguous&) const = default;
    };
    struct NotDuplicate {
        bool operator==(const NotDuplicate&) const = default;
    };

    std::variant<VerifiedDuplicate, Ambiguous, NotDuplicate> value;

    static DuplicateVerdict verifiedDuplicate(DuplicateInfo proof) { return {VerifiedDuplicate{std::move(proof)}}; }
    static DuplicateVerdict ambiguous(std::vector<LocalizedMessage> reasons) { return {Ambiguous{std::move(reasons)}}; }
    static DuplicateVerdict notDuplicate() { return {NotDuplicate{}}; }

    bool operator==(const DuplicateVerdict&) const = default;
};

}  // namespace qm
