#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/brake/CleanupBrakeRule.h"
#include "core/model/Json.h"

namespace qm {

// The decoded cleanup status document: up to 32 rules in document order. Decoding is strict: the
// first key, value or count the document does not allow rejects all of it.
struct CleanupBrakeSnapshot {
    static constexpr std::size_t maxRules = 32;

    std::vector<CleanupBrakeRule> rules;

    // Decodes a body. Throws json::DecodingError: "Invalid cleanup brake snapshot." with the path
    // of the offending object, or the reader's own error for text that is not JSON of the
    // expected types.
    static CleanupBrakeSnapshot decode(std::string_view body);
    static CleanupBrakeSnapshot fromJson(const json::Value& root, json::Decoder& decoder);

    // The rules that apply to this app, in order. None when the app's own marketing version or
    // build number is malformed.
    static std::vector<CleanupBrakeRule> applicableRules(std::string_view marketingVersion, std::int64_t buildNumber,
                                                         const std::vector<CleanupBrakeRule>& rules);

    bool operator==(const CleanupBrakeSnapshot&) const = default;
};

}  // namespace qm
