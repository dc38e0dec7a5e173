#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/fs/FileIdentityReading.h"
#include "core/fs/MeasurementResult.h"
#include "core/protection/ProtectionEngine.h"
#include "core/rules/RuleEnvironment.h"

namespace qm::testing {

inline const Timestamp ruleNow = Timestamp(std::chrono::seconds(1'800'000'000));

// The first bytes of a 64-bit Mach-O program, all a macOS program check reads.
inline const std::string machOProgram("\xCF\xFA\xED\xFE\x07\x00\x00\x01", 8);

// The inputs of an assessment for a fixture home at `ruleNow`: the current user, no processes
// (a complete list), no granted-root limit, and a file-use query that finds nothing.
inline RuleEnvironment ruleEnvironment(const std::string& home) {
    return RuleEnvironment{home,
                           static_cast<std::uint32_t>(::getuid()),
                           ProtectionEngine({}, {}, home),
                           ProcessSnapshot{{}, ProcessObservation::complete()},
                           ruleNow,
                           std::nullopt,
                           [] { return false; },
                           [](std::string_view, const std::vector<RunningProcess>&) { return FileUse::unused(); }};
}

// The manifest of a unit as a walk records it: the unit itself and, for a folder, every entry
// below it by its relative path; links are recorded, never followed.
inline MeasurementResult::Manifest manifestOf(const std::string& unit) {
    MeasurementResult::Manifest manifest{{"", lstatIdentity(unit)}};
    if (manifest.at("").fileType != FileType::directory) return manifest;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(unit)) {
        const std::string path = entry.path().string();
        manifest.emplace(path.substr(unit.size() + 1), lstatIdentity(path));
    }
    return manifest;
}

}  // namespace qm::testing
