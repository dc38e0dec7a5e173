#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/model/FileIdentity.h"
#include "core/rules/RuleCheck.h"

// Rule HS2: an Xcode cache folder inside the build folder Maestro makes for its iOS driver.
namespace qm::CleanupRules {

// Proves the build folder is Maestro's driver build (by the workspace Xcode recorded inside
// ~/.maestro, else by the driver app it produced) and a real Xcode build folder (its build records),
// then that every file of the cache is one Xcode writes there; a lock file means a build is running.
void checkMaestroCache(const std::string& build, const std::string& derivedData, const std::string& cache,
                       Check& check);

// The identity and "WorkspacePath" text of an Xcode info.plist: a regular file of at most 64 KiB,
// not cloud-only, parsing to a dictionary; none otherwise.
std::optional<std::pair<FileIdentity, std::string>> workspacePath(const std::string& infoPlist);

// The first "maestro-driver-iosUITests-Runner.app" folder inside a folder of Build/Products, by
// path order, with its identity.
std::optional<std::pair<std::string, FileIdentity>> driverApp(const std::string& derivedDataFolder);

// Whether a regular file with this manifest key and name is one Xcode keeps in the cache.
bool isKnownCacheFile(std::string_view cache, std::string_view key, std::string_view name);

// "lock", or letters, digits, ".", "_", "+", "-" with something after a first "." and a version
// token before it or as the last non-empty dot-separated part.
bool isCompilationCacheName(std::string_view name);

// "v" followed by one or more digits.
bool isVersionToken(std::string_view text);

}  // namespace qm::CleanupRules
