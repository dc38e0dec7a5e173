#pragma once

#include <string>
#include <variant>

#include "core/catalog/LocalizedMessage.h"

namespace qm {

// The protection verdict for one entry met in a walk: protected (the folder that holds it must
// not be removed as a whole), to review, or ordinary.
struct EntryVerdict {
    struct Protected {
        std::string ruleID;
        LocalizedMessage reason;
        bool operator==(const Protected&) const = default;
    };
    struct Review {
        std::string ruleID;
        LocalizedMessage reason;
        bool operator==(const Review&) const = default;
    };
    struct Ordinary {
        bool operator==(const Ordinary&) const = default;
    };

    std::variant<Protected, Review, Ordinary> value;

    static EntryVerdict protected_(std::string ruleID, LocalizedMessage reason) {
        return {Protected{std::move(ruleID), std::move(reason)}};
    }
    static EntryVerdict review(std::string ruleID, LocalizedMessage reason) {
        return {Review{std::move(ruleID), std::move(reason)}};
    }
    static EntryVerdict ordinary() { return {Ordinary{}}; }

    bool isOrdinary() const { return std::holds_alternative<Ordinary>(value); }

    bool operator==(const EntryVerdict&) const = default;
};

}  // namespace qm
