#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/model/Exclusion.h"
#include "core/model/ProtectionDecision.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/protection/ProtectionEngine.h"
#include "support/EnglishTexts.h"

namespace qm::testing {

inline constexpr const char* testHome = "/Users/a";

// An Always keep entry with a fixed identifier, so its rule id is known.
inline Exclusion alwaysKeep(std::string path, std::optional<std::string> note = std::nullopt,
                            const char* uuid = "0F6C2B1E-8A41-4D3B-9C5E-7D2A1B3C4E5F") {
    return Exclusion{.id = *Uuid::parse(uuid), .path = std::move(path), .note = std::move(note), .createdAt = {}};
}

inline ProtectionEngine musicEngine(std::vector<Exclusion> exclusions = {}) {
    return ProtectionEngine(MusicProductionProfile::profile(testHome), std::move(exclusions), testHome);
}

inline std::vector<std::string> englishReasons(const ProtectionDecision& decision) {
    return englishOf(decision.reasons);
}

}  // namespace qm::testing
