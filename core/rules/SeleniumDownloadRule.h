#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/rules/RuleCheck.h"

// Rule HS4: a version folder Selenium Manager keeps in ~/.cache/selenium for a driver or itself.
namespace qm::CleanupRules {

// A driver's version folder: only its program, no download running, a newer version beside it,
// and not named by Selenium Manager's metadata. The platform plays no part.
void checkSeleniumDriver(const std::string& driver, const std::string& version, Check& check);

// Selenium Manager's own version folder: as a driver's, but the metadata's versions are not compared.
void checkSeleniumManager(const std::string& version, Check& check);

// The unit is a folder holding the regular file `program`, executable and a macOS program, and
// nothing else.
void checkSeleniumProgram(const std::string& program, Check& check);

// No "sm.lock" in the unit's folder or any folder above it up to ~/.cache/selenium.
void checkSeleniumLock(Check& check);

// A version folder beside the unit is newer than `version`; `label` names the program in messages.
void checkSeleniumNewest(const std::string& version, const std::string& label, Check& check);

// The (driver_name, driver_version) pairs of ~/.cache/selenium/se-metadata.json in file order,
// recording the file as a reference; none when the file is missing or unusable.
std::vector<std::pair<std::string, std::string>> seleniumMetadataVersions(Check& check);

// Whether version text `a` is lower than `b`, compared number by number.
bool isVersionOlder(std::string_view a, std::string_view b);

}  // namespace qm::CleanupRules
