/*
 * Holds the rules for reading the indexing tool's output and locating an index folder, as pure
 * functions of their arguments.
 */
#include "core/privileged/SpotlightService.h"

#include <algorithm>
#include <cctype>

namespace qm {

namespace {

constexpr std::string_view kDataVolume = "/System/Volumes/Data";
constexpr std::string_view kBlanks = " \t\n\r\v\f";

}  // namespace

std::optional<bool> SpotlightService::parseIndexingEnabled(std::string_view output) {
    std::string lower(output);
    // The character is taken as unsigned because `std::tolower` is undefined for negative values,
    // which bytes above 127 can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    if (lower.find("indexing enabled") != std::string::npos) return true;
    if (lower.find("indexing disabled") != std::string::npos) return false;
    // "indexing disabled" does not occur inside this longer phrase, so it needs its own test.
    if (lower.find("indexing and searching disabled") != std::string::npos) return false;
    return std::nullopt;
}

std::string SpotlightService::indexFolder(const std::string& mountPoint) {
    // "/" gives "/System/Volumes/Data/.Spotlight-V100", and "/Volumes/Work" gives
    // "/Volumes/Work/.Spotlight-V100".
    return (mountPoint == "/" ? std::string(kDataVolume) : mountPoint) + "/.Spotlight-V100";
}

std::string SpotlightService::trimmedOutput(const ToolResult& result) {
    const std::string text = result.stdoutText() + result.stderrText();
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    // For "\nOn\n" the first kept position is 1 and the last is 2, so 2 - 1 + 1 = 2 characters
    // remain.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace qm
