/*
 * Holds the catalog as one table in memory and answers lookups by identifier from it. The table is
 * built on the first call and then shared by reference, while a lookup scans it from the top and
 * hands back a copy. The hash at the end mixes the same four fields that the defaulted equality
 * compares, so entries can serve as keys in unordered containers. Identifiers come from the
 * ruleIDs constants, except for the four HS rules, which are written out in the table.
 */
#include "core/rules/RuleCatalog.h"

#include <algorithm>

#include "core/base/Hashing.h"
#include "core/rules/RuleIDs.h"

namespace qm {

// The table does not change after it is built, so references to its entries stay valid until
// static objects are destroyed at program exit.
const std::vector<RuleCatalog::Entry>& RuleCatalog::entries() {
    // C++ initialises a function-local static once even when several threads make the first call
    // together. Each row gives identifier, title, class and section by position. The section is
    // typed in rather than derived, so it must be kept in step with the identifier: C7 goes with
    // C, HS2 with HS. Identifiers must stay unique, because a lookup stops at the first match and
    // would not reach a second row.
    static const std::vector<Entry> table{
        {ruleIDs::chromiumPageCache, "Chromium page/code cache of a known app", ItemClass::recreatable, "A"},
        {ruleIDs::gpuShaderCache, "GPU/shader cache of a known app", ItemClass::recreatable, "A"},
        {ruleIDs::updaterDownloadCache, "Component/extension/updater download cache", ItemClass::recreatable, "A"},
        {ruleIDs::electronAppCache, "Electron/VS Code–style cache of a known app", ItemClass::recreatable, "A"},
        {ruleIDs::verifiedBundleCache, "Verified cache folder by bundle id", ItemClass::recreatable, "A"},
        {ruleIDs::browserProfileData, "Profile data (cookies, logins, history, bookmarks, extensions, site storage)",
         ItemClass::protected_, "A"},
        {ruleIDs::onDeviceModel, "Downloaded on-device model", ItemClass::reviewFirst, "A"},
        {ruleIDs::downloadedInstaller, "Installer or archive in Downloads", ItemClass::reviewFirst, "B"},
        {ruleIDs::sparkleDownloads, "Sparkle persistent downloads", ItemClass::reviewFirst, "B"},
        {ruleIDs::googleUpdaterCache, "Google updater package cache", ItemClass::recreatable, "B"},
        {ruleIDs::bitwardenUpdaterPayloads, "Bitwarden updater payloads", ItemClass::reviewFirst, "B"},
        {ruleIDs::dockerUpdateStaging, "Docker Desktop update staging", ItemClass::reviewFirst, "B"},
        {ruleIDs::vendorUpdaterCache, "Vendor updater cache (verified rule)", ItemClass::reviewFirst, "B"},
        {ruleIDs::uvCache, "uv cache", ItemClass::reviewFirst, "C"},
        {ruleIDs::pipCache, "pip cache", ItemClass::reviewFirst, "C"},
        {ruleIDs::npmCache, "npm cache / npx installs / old logs", ItemClass::reviewFirst, "C"},
        {ruleIDs::playwrightBrowsers, "Playwright browsers", ItemClass::reviewFirst, "C"},
        {ruleIDs::nuitkaCache, "Nuitka cache", ItemClass::reviewFirst, "C"},
        {ruleIDs::homebrewDownloads, "Homebrew downloads", ItemClass::recreatable, "C"},
        {ruleIDs::swiftpmCache, "SwiftPM cache", ItemClass::recreatable, "C"},
        {ruleIDs::otherPackageCache, "Other package-manager cache", ItemClass::reviewFirst, "C"},
        {ruleIDs::projectVirtualEnvironment, "Python virtual environment in a project", ItemClass::reviewFirst, "D"},
        {ruleIDs::projectBuildOutput, "Generated build output in a project", ItemClass::reviewFirst, "D"},
        {ruleIDs::projectToolCache, "Tool cache in a project", ItemClass::recreatable, "D"},
        {ruleIDs::nodeModules, "node_modules", ItemClass::reviewFirst, "D"},
        {ruleIDs::oldRunnerExternals, "Old Actions runner externals", ItemClass::reviewFirst, "E"},
        {ruleIDs::runnerUpdateStaging, "Actions runner update staging", ItemClass::reviewFirst, "E"},
        {ruleIDs::dockerContainer, "Docker container", ItemClass::reviewFirst, "F"},
        {ruleIDs::dockerImage, "Docker image", ItemClass::reviewFirst, "F"},
        {ruleIDs::dockerBuildCache, "Docker build cache record", ItemClass::reviewFirst, "F"},
        {ruleIDs::dockerVolume, "Docker volume", ItemClass::personalData, "F"},
        {ruleIDs::simulatorDevice, "Simulator device", ItemClass::reviewFirst, "G"},
        {ruleIDs::simulatorRuntime, "Simulator runtime", ItemClass::reviewFirst, "G"},
        {ruleIDs::xcodeCache, "Xcode cache", ItemClass::recreatable, "G"},
        {ruleIDs::deviceBackup, "Real device backup", ItemClass::personalData, "H"},
        {ruleIDs::finalCutRenderFiles, "Final Cut render files", ItemClass::reviewFirst, "I"},
        {ruleIDs::finalCutOptimizedMedia, "Final Cut optimized/proxy media", ItemClass::reviewFirst, "I"},
        {ruleIDs::finalCutOriginalMedia, "Final Cut original media", ItemClass::protected_, "I"},
        {ruleIDs::finalCutLibraryDatabase, "Final Cut library database", ItemClass::protected_, "I"},
        {ruleIDs::finalCutBackups, "Final Cut backup history", ItemClass::personalData, "I"},
        {ruleIDs::motionTemplates, "Motion templates", ItemClass::protected_, "I"},
        {ruleIDs::trashItem, "Item in your Trash", ItemClass::personalData, "J"},
        {ruleIDs::rootTrash, "Root Trash (administrator)", ItemClass::notInspected, "J"},
        {ruleIDs::archiveDuplicate, "Verified archive duplicate", ItemClass::reviewFirst, "K"},
        {ruleIDs::largeLocation, "Large location (investigation only)", ItemClass::reviewFirst, "L"},
        {"HS1", "Node.js download kept by nvm", ItemClass::recreatable, "HS"},
        {"HS2", "Xcode cache in Maestro's iOS driver build", ItemClass::recreatable, "HS"},
        {"HS3", "Firebase emulator download", ItemClass::recreatable, "HS"},
        {"HS4", "Selenium driver or Selenium Manager download", ItemClass::recreatable, "HS"},
        {ruleIDs::hiddenHomeFolder, "Hidden home folder (information only)", ItemClass::reviewFirst, "HI"},
        {ruleIDs::assistantStorage, "Assistant storage (protected, information only)", ItemClass::protected_, "AS"},
    };
    return table;
}

// An unknown identifier gives an empty result, not an error.
std::optional<RuleCatalog::Entry> RuleCatalog::entry(const RuleID& id) {
    const auto& table = entries();
    // The projection compares the identifier alone, and as a whole: HI does not match H.
    const auto found = std::ranges::find(table, id, &Entry::id);
    if (found == table.end()) return std::nullopt;
    // Copies the row, so the caller's entry is independent of the table.
    return *found;
}

}  // namespace qm

// Equal entries must give equal hashes, so a field may be mixed in only if operator== compares it
// too. A field added to Entry but left out here keeps the hash valid and merely makes collisions
// likelier.
std::size_t std::hash<qm::RuleCatalog::Entry>::operator()(const qm::RuleCatalog::Entry& entry) const {
    std::size_t seed = std::hash<qm::RuleID>{}(entry.id);
    qm::hashCombine(seed, std::hash<std::string>{}(entry.title));
    // The enumerator's numeric value goes in, so renumbering ItemClass changes the hashes. They
    // suit containers within one run, not storage.
    qm::hashCombine(seed, static_cast<std::size_t>(entry.itemClass));
    qm::hashCombine(seed, std::hash<std::string>{}(entry.section));
    return seed;
}
