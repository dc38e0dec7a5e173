#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/model/Json.h"

namespace qm {

// One rule of the cleanup status document: which app versions it matches and what it pauses.
// Read from JSON only; the store keeps the document's bytes, never a re-encoding of its rules.
struct CleanupBrakeRule {
    struct Match {
        // One marketing version and build number.
        struct Exact {
            std::string marketingVersion;
            std::int64_t buildNumber;
            bool operator==(const Exact&) const = default;
        };
        // Every build up to and including the maximum.
        struct UpToBuild {
            std::int64_t maxBuildNumber;
            bool operator==(const UpToBuild&) const = default;
        };
        std::variant<Exact, UpToBuild> value;

        static Match fromJson(const json::Value& object, json::Decoder& decoder);
        bool operator==(const Match&) const = default;
    };

    struct Scope {
        // Single sources, by the raw value of their ProviderID, in document order.
        struct Sources {
            std::vector<std::string> ids;
            bool operator==(const Sources&) const = default;
        };
        // The whole app version.
        struct All {
            bool operator==(const All&) const = default;
        };
        std::variant<Sources, All> value;

        static Scope fromJson(const json::Value& object, json::Decoder& decoder);
        bool operator==(const Scope&) const = default;
    };

    enum class ReasonCode { cleanupIssue };

    Match match;
    Scope scope;
    ReasonCode reasonCode = ReasonCode::cleanupIssue;
    std::string message;  // the canonical English reason of the scope; validated, never shown
    std::optional<std::string> fixedInVersion;

    // Decodes one rule object; throws json::DecodingError.
    static CleanupBrakeRule fromJson(const json::Value& object, json::Decoder& decoder);
    bool operator==(const CleanupBrakeRule&) const = default;
};

[[maybe_unused]] constexpr auto qmJsonRawValues(std::type_identity<CleanupBrakeRule::ReasonCode>) {
    return std::array{
        json::RawValue<CleanupBrakeRule::ReasonCode>{CleanupBrakeRule::ReasonCode::cleanupIssue, "cleanup_issue"}};
}

}  // namespace qm
