#pragma once

#include <functional>
#include <variant>

#include "core/base/Hashing.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/BinaryArchitecture.h"
#include "core/model/Json.h"

namespace qm {

// The architectures of a recognised plug-in program (one for a thin file, the distinct ones of
// all slices for a universal file), or the reason the program was not recognised.
struct BinaryArchitectures {
    struct Known {
        BinaryArchitectureSet architectures;
        bool operator==(const Known&) const = default;
    };
    struct Unknown {
        LocalizedMessage reason;
        bool operator==(const Unknown&) const = default;
    };

    std::variant<Known, Unknown> value;

    // The architectures named for display, joined with " + " in their order ("Apple silicon +
    // Intel"); "No processor named" for an empty set, "Unknown" without the reason otherwise.
    LocalizedMessage label() const;

    bool operator==(const BinaryArchitectures&) const = default;
};

QM_JSON_CASE_UNLABELLED(BinaryArchitectures::Known, "known", architectures)
QM_JSON_CASE_UNLABELLED(BinaryArchitectures::Unknown, "unknown", reason)
QM_JSON_WRAPPER(BinaryArchitectures, value)

}  // namespace qm

template <>
struct std::hash<qm::BinaryArchitectures> : qm::WrappedValueHash<qm::BinaryArchitectures> {};
