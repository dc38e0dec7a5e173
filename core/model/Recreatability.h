#pragma once

#include <functional>
#include <variant>

#include "core/base/Hashing.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

namespace qm {

// Whether and how an item comes back after removal; each known case says how in its message.
struct Recreatability {
    struct Automatic {
        LocalizedMessage message;
        bool operator==(const Automatic&) const = default;
    };
    struct Redownload {
        LocalizedMessage message;
        bool operator==(const Redownload&) const = default;
    };
    struct Rebuild {
        LocalizedMessage message;
        bool operator==(const Rebuild&) const = default;
    };
    struct NotRecreatable {
        LocalizedMessage message;
        bool operator==(const NotRecreatable&) const = default;
    };
    struct Unknown {
        bool operator==(const Unknown&) const = default;
    };

    // The cases are separate types although four have the same layout, so an Automatic and a
    // Rebuild with equal messages still compare unequal. A default-constructed value holds
    // Automatic with a default message, not Unknown.
    std::variant<Automatic, Redownload, Rebuild, NotRecreatable, Unknown> value;

    // The case's own message, or the catalog's "Unknown." for `unknown`.
    LocalizedMessage message() const;

    bool operator==(const Recreatability&) const = default;
};

QM_JSON_CASE_UNLABELLED(Recreatability::Automatic, "automatic", message)
QM_JSON_CASE_UNLABELLED(Recreatability::Redownload, "redownload", message)
QM_JSON_CASE_UNLABELLED(Recreatability::Rebuild, "rebuild", message)
QM_JSON_CASE_UNLABELLED(Recreatability::NotRecreatable, "notRecreatable", message)
QM_JSON_CASE(Recreatability::Unknown, "unknown")
QM_JSON_WRAPPER(Recreatability, value)

}  // namespace qm

template <>
struct std::hash<qm::Recreatability> : qm::WrappedValueHash<qm::Recreatability> {};
