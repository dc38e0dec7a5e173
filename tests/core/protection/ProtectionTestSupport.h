#pragma once

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/model/Exclusion.h"
#include "core/model/ProtectionDecision.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/protection/ProtectionEngine.h"
#include "support/EnglishTexts.h"

namespace qm::testing {

inline constexpr const char* testHome = "/Users/a";

// The paths of walks of random trees from each root, depth first, a folder's entries resumed
// after each subfolder's, with names drawn from `names`.
inline std::vector<std::string> randomWalkPaths(unsigned seed, const std::vector<std::string>& names,
                                                const std::vector<std::string>& roots) {
    std::mt19937 random(seed);
    std::vector<std::string> paths;
    const std::function<void(const std::string&, int)> walk = [&](const std::string& folder, int depth) {
        const std::size_t count = 1 + random() % 6;
        for (std::size_t k = 0; k < count; ++k) {
            const std::string path = folder + "/" + names[random() % names.size()];
            paths.push_back(path);
            if (depth < 5 && random() % 3 == 0) walk(path, depth + 1);
        }
    };
    for (const std::string& root : roots) walk(root, 0);
    return paths;
}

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
