#pragma once

#include <compare>
#include <functional>
#include <string>

#include "core/base/InternedText.h"
#include "core/model/Json.h"

namespace qm {

// An entry of the rule catalog, such as "C1" or "HS2". Any text is a valid identifier; it is
// written in JSON as its raw value alone.
struct RuleID {
    InternedText rawValue;  // of a small vocabulary, so kept once

    RuleID() = default;
    explicit RuleID(std::string raw) : rawValue(std::move(raw)) {}
    RuleID(const char* raw) : rawValue(raw) {}  // NOLINT(google-explicit-constructor)

    const std::string& description() const { return rawValue; }

    auto operator<=>(const RuleID&) const = default;
};
QM_JSON_WRAPPER(RuleID, rawValue)

}  // namespace qm

template <>
struct std::hash<qm::RuleID> {
    std::size_t operator()(const qm::RuleID& id) const { return std::hash<std::string>{}(id.rawValue); }
};
