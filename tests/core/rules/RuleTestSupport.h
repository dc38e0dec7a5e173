#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/fs/FileIdentityReading.h"
#include "core/measure/MeasurementResult.h"
#include "core/protection/ProtectionEngine.h"
#include "core/rules/RuleAssessor.h"
#include "core/rules/RuleCheck.h"
#include "core/rules/RuleEnvironment.h"
#include "core/rules/UnitRecognition.h"
#include "support/EnglishTexts.h"
#include "support/FixtureTree.h"

namespace qm::testing {

inline const Timestamp ruleNow = Timestamp(std::chrono::seconds(1'800'000'000));

// A thin little-endian Mach-O file: its header (28 bytes, or 32 when 64-bit) recording
// `commandsSize` bytes of load commands, followed by `following` zero bytes.
inline std::string thinMachO(bool is64, std::uint32_t commandsSize, std::size_t following) {
    std::string header =
        is64 ? std::string("\xCF\xFA\xED\xFE\x07\x00\x00\x01", 8) : std::string("\xCE\xFA\xED\xFE\x07\x00\x00\x00", 8);
    header += std::string("\x03\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00", 12);  // subtype, executable, 1 command
    for (int shift = 0; shift < 32; shift += 8) header += static_cast<char>((commandsSize >> shift) & 0xFF);
    header += std::string(is64 ? 8 : 4, '\0');  // flags and the 64-bit header's reserved field
    return header + std::string(following, '\0');
}

// A universal file (64-bit slice records when `wide`) whose records give these slices as
// (offset, size), padded with zero bytes to `fileSize` when that is larger.
inline std::string universalMachO(bool wide, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& slices,
                                  std::size_t fileSize) {
    const auto bigEndian = [](std::uint64_t value, int bytes) {
        std::string text;
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) text += static_cast<char>((value >> shift) & 0xFF);
        return text;
    };
    std::string bytes = std::string(wide ? "\xCA\xFE\xBA\xBF" : "\xCA\xFE\xBA\xBE", 4) + bigEndian(slices.size(), 4);
    for (const auto& [offset, size] : slices) {
        bytes += bigEndian(0x01000007, 4) + bigEndian(3, 4);
        bytes += wide ? bigEndian(offset, 8) + bigEndian(size, 8) + bigEndian(14, 4) + bigEndian(0, 4)
                      : bigEndian(offset, 4) + bigEndian(size, 4) + bigEndian(14, 4);
    }
    if (bytes.size() < fileSize) bytes += std::string(fileSize - bytes.size(), '\0');
    return bytes;
}

// A small 64-bit Mach-O program: its header and 24 bytes of load commands.
inline const std::string machOProgram = thinMachO(true, 24, 24);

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

// What a kind's check left in its working record, as a user would read it.
struct CheckOutcome {
    std::vector<std::string> blockers;
    std::vector<std::string> facts;
    std::vector<CleanupReference> references;
    std::set<std::string> settled;
};

inline CheckOutcome outcomeOf(const CleanupRules::Check& check) {
    return {englishOf(check.blockers), englishOf(check.facts), check.references, check.settled};
}

// A full assessment of the unit at `unitRelative`, recognised from its path, after every entry
// below `agedRelative` was last changed an hour before `ruleNow`. Throws when the path names no unit.
inline RuleAssessment assessAnHourLater(FixtureTree& tree, const std::string& agedRelative,
                                        const std::string& unitRelative, const RuleEnvironment& env) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.path(agedRelative))) {
        tree.setModificationTime(entry.path().lexically_relative(tree.path("")), ruleNow - std::chrono::seconds(3600));
    }
    const std::string path = tree.path(unitRelative).string();
    const auto unit = CleanupRules::unit(path, env.home);
    if (!unit) throw std::invalid_argument(path + " names no unit");
    return CleanupRules::assess(*unit, manifestOf(path), {}, env);
}

}  // namespace qm::testing
