#pragma once

#include <compare>
#include <functional>
#include <string>

#include "core/base/InternedText.h"
#include "core/model/Json.h"

namespace qm {

// The identifier of a scan source, such as "browserCaches". Any text is a valid identifier; it
// is written in JSON as its raw value alone.
struct ProviderID {
    InternedText rawValue;  // of a small vocabulary, so kept once

    // The Spotlight index rebuild, braked like a source; it names no scan source.
    static const ProviderID spotlight;

    ProviderID() = default;
    explicit ProviderID(std::string raw) : rawValue(std::move(raw)) {}
    ProviderID(const char* raw) : rawValue(raw) {}  // NOLINT(google-explicit-constructor)

    const std::string& description() const { return rawValue; }

    auto operator<=>(const ProviderID&) const = default;
};
inline const ProviderID ProviderID::spotlight{"spotlight"};
QM_JSON_WRAPPER(ProviderID, rawValue)

}  // namespace qm

template <>
struct std::hash<qm::ProviderID> {
    std::size_t operator()(const qm::ProviderID& id) const { return std::hash<std::string>{}(id.rawValue); }
};
