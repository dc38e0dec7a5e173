/*
 * Names the catalog's rule identifiers as compile-time constants, so that code using them spells
 * them the same way. The letters before the digits are the entry's catalog section. A changed
 * value no longer matches identifiers already stored under the old one. The constants are plain
 * character pointers, so == between two of them compares addresses; compare through RuleID or
 * std::string_view.
 */
#pragma once

namespace qm::ruleIDs {

// The identifiers of the rule catalog's entries (RuleCatalog), as evidence, fingerprints and
// reports store them. The four verified cleanup rules ("HS1" to "HS4") are CleanupRuleKind's.

// Browsers and apps built on them.
inline constexpr const char* chromiumPageCache = "A1";
inline constexpr const char* gpuShaderCache = "A2";
inline constexpr const char* updaterDownloadCache = "A3";
inline constexpr const char* electronAppCache = "A4";
inline constexpr const char* verifiedBundleCache = "A5";
// Protected in the catalog, while A1 to A5 are recreatable.
inline constexpr const char* browserProfileData = "A6";
inline constexpr const char* onDeviceModel = "A7";

// Installers and updaters.
inline constexpr const char* downloadedInstaller = "B1";
inline constexpr const char* sparkleDownloads = "B2";
inline constexpr const char* googleUpdaterCache = "B3";
inline constexpr const char* bitwardenUpdaterPayloads = "B4";
inline constexpr const char* dockerUpdateStaging = "B5";
inline constexpr const char* vendorUpdaterCache = "B6";

// Package managers' caches.
inline constexpr const char* uvCache = "C1";
inline constexpr const char* pipCache = "C2";
inline constexpr const char* npmCache = "C3";
inline constexpr const char* playwrightBrowsers = "C4";
inline constexpr const char* nuitkaCache = "C5";
// C6 and C7 are the recreatable entries of this group; the others are for review first.
inline constexpr const char* homebrewDownloads = "C6";
inline constexpr const char* swiftpmCache = "C7";
inline constexpr const char* otherPackageCache = "C8";

// Projects.
inline constexpr const char* projectVirtualEnvironment = "D1";
inline constexpr const char* projectBuildOutput = "D2";
inline constexpr const char* projectToolCache = "D3";
inline constexpr const char* nodeModules = "D4";

// Actions runners.
inline constexpr const char* oldRunnerExternals = "E1";
inline constexpr const char* runnerUpdateStaging = "E2";

// Docker.
inline constexpr const char* dockerContainer = "F1";
inline constexpr const char* dockerImage = "F2";
inline constexpr const char* dockerBuildCache = "F3";
// Classed as personal data, unlike the other Docker entries, which are for review first.
inline constexpr const char* dockerVolume = "F4";

// Simulators and Xcode.
inline constexpr const char* simulatorDevice = "G1";
inline constexpr const char* simulatorRuntime = "G2";
inline constexpr const char* xcodeCache = "G3";

// A section with a single entry carries no digit.
inline constexpr const char* deviceBackup = "H";

// Final Cut and Motion.
inline constexpr const char* finalCutRenderFiles = "I1";
inline constexpr const char* finalCutOptimizedMedia = "I2";
// I3, I4 and I6 are protected in the catalog; I5 is personal data.
inline constexpr const char* finalCutOriginalMedia = "I3";
inline constexpr const char* finalCutLibraryDatabase = "I4";
inline constexpr const char* finalCutBackups = "I5";
inline constexpr const char* motionTemplates = "I6";

// The Trash.
inline constexpr const char* trashItem = "J1";
// Classed as not inspected, whereas J1 is personal data.
inline constexpr const char* rootTrash = "J2";

inline constexpr const char* archiveDuplicate = "K";
inline constexpr const char* largeLocation = "L";
// A section of its own, not part of H; catalog lookups compare the whole identifier.
inline constexpr const char* hiddenHomeFolder = "HI";
inline constexpr const char* assistantStorage = "AS";

}  // namespace qm::ruleIDs
