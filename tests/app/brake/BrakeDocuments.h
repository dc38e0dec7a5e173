/*
 * Small builders nest into one another: a match goes into a rule, and rules go into a document
 * with schema version 1. They return plain JSON and check none of their arguments, so a test can
 * build a refused document with the same calls as an accepted one.
 */
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Cleanup status documents for the brake's tests, built as JSON values so that each case
// changes one thing of a valid document.
namespace qm::brakedocs {

// The decoder compares these texts to the letter and ties them to the scope: a rule of whole scope
// that carries `sourceText` is refused.
inline const std::string wholeText = "Cleaning is paused for this version of Tide Well while a problem is checked.";
inline const std::string sourceText = "Cleaning is paused for this source while a problem is checked.";

inline nlohmann::json upToBuild(long long max) { return {{"kind", "upToBuild"}, {"maxBuildNumber", max}}; }
inline nlohmann::json exact(const std::string& version, long long build) {
    return {{"kind", "exact"}, {"marketingVersion", version}, {"buildNumber", build}};
}

inline nlohmann::json wholeRule(nlohmann::json match = upToBuild(100)) {
    return {{"match", std::move(match)},
            {"scope", {{"kind", "all"}}},
            {"reasonCode", "cleanup_issue"},
            {"message", wholeText}};
}

// The decoding test reads the default bound of 100 back, so the two change together.
inline nlohmann::json sourceRule(const std::vector<std::string>& ids, nlohmann::json match = upToBuild(100)) {
    return {{"match", std::move(match)},
            {"scope", {{"kind", "sources"}, {"sourceIds", ids}}},
            {"reasonCode", "cleanup_issue"},
            {"message", sourceText}};
}

inline nlohmann::json document(std::vector<nlohmann::json> rules) {
    return {{"schemaVersion", 1}, {"rules", std::move(rules)}};
}

}  // namespace qm::brakedocs
