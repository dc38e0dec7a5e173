#include "core/rules/RuleCatalog.h"

#include <algorithm>

#include "core/base/Hashing.h"

namespace qm {

const std::vector<RuleCatalog::Entry>& RuleCatalog::entries() {
    static const std::vector<Entry> table{
        {"A1", "Chromium page/code cache of a known app", ItemClass::recreatable, "A"},
        {"A2", "GPU/shader cache of a known app", ItemClass::recreatable, "A"},
        {"A3", "Component/extension/updater download cache", ItemClass::recreatable, "A"},
        {"A4", "Electron/VS Code–style cache of a known app", ItemClass::recreatable, "A"},
        {"A5", "Verified cache folder by bundle id", ItemClass::recreatable, "A"},
        {"A6", "Profile data (cookies, logins, history, bookmarks, extensions, site storage)", ItemClass::protected_,
         "A"},
        {"A7", "Downloaded on-device model", ItemClass::reviewFirst, "A"},
        {"B1", "Installer or archive in Downloads", ItemClass::reviewFirst, "B"},
        {"B2", "Sparkle persistent downloads", ItemClass::reviewFirst, "B"},
        {"B3", "Google updater package cache", ItemClass::recreatable, "B"},
        {"B4", "Bitwarden updater payloads", ItemClass::reviewFirst, "B"},
        {"B5", "Docker Desktop update staging", ItemClass::reviewFirst, "B"},
        {"B6", "Vendor updater cache (verified rule)", ItemClass::reviewFirst, "B"},
        {"C1", "uv cache", ItemClass::reviewFirst, "C"},
        {"C2", "pip cache", ItemClass::reviewFirst, "C"},
        {"C3", "npm cache / npx installs / old logs", ItemClass::reviewFirst, "C"},
        {"C4", "Playwright browsers", ItemClass::reviewFirst, "C"},
        {"C5", "Nuitka cache", ItemClass::reviewFirst, "C"},
        {"C6", "Homebrew downloads", ItemClass::recreatable, "C"},
        {"C7", "SwiftPM cache", ItemClass::recreatable, "C"},
        {"C8", "Other package-manager cache", ItemClass::reviewFirst, "C"},
        {"D1", "Python virtual environment in a project", ItemClass::reviewFirst, "D"},
        {"D2", "Generated build output in a project", ItemClass::reviewFirst, "D"},
        {"D3", "Tool cache in a project", ItemClass::recreatable, "D"},
        {"D4", "node_modules", ItemClass::reviewFirst, "D"},
        {"E1", "Old Actions runner externals", ItemClass::reviewFirst, "E"},
        {"E2", "Actions runner update staging", ItemClass::reviewFirst, "E"},
        {"F1", "Docker container", ItemClass::reviewFirst, "F"},
        {"F2", "Docker image", ItemClass::reviewFirst, "F"},
        {"F3", "Docker build cache record", ItemClass::reviewFirst, "F"},
        {"F4", "Docker volume", ItemClass::personalData, "F"},
        {"G1", "Simulator device", ItemClass::reviewFirst, "G"},
        {"G2", "Simulator runtime", ItemClass::reviewFirst, "G"},
        {"G3", "Xcode cache", ItemClass::recreatable, "G"},
        {"H", "Real device backup", ItemClass::personalData, "H"},
        {"I1", "Final Cut render files", ItemClass::reviewFirst, "I"},
        {"I2", "Final Cut optimized/proxy media", ItemClass::reviewFirst, "I"},
        {"I3", "Final Cut original media", ItemClass::protected_, "I"},
        {"I4", "Final Cut library database", ItemClass::protected_, "I"},
        {"I5", "Final Cut backup history", ItemClass::personalData, "I"},
        {"I6", "Motion templates", ItemClass::protected_, "I"},
        {"J1", "Item in your Trash", ItemClass::personalData, "J"},
        {"J2", "Root Trash (administrator)", ItemClass::notInspected, "J"},
        {"K", "Verified archive duplicate", ItemClass::reviewFirst, "K"},
        {"L", "Large location (investigation only)", ItemClass::reviewFirst, "L"},
        {"HS1", "Node.js download kept by nvm", ItemClass::recreatable, "HS"},
        {"HS2", "Xcode cache in Maestro's iOS driver build", ItemClass::recreatable, "HS"},
        {"HS3", "Firebase emulator download", ItemClass::recreatable, "HS"},
        {"HS4", "Selenium driver or Selenium Manager download", ItemClass::recreatable, "HS"},
        {"HI", "Hidden home folder (information only)", ItemClass::reviewFirst, "HI"},
        {"AS", "Assistant storage (protected, information only)", ItemClass::protected_, "AS"},
    };
    return table;
}

std::optional<RuleCatalog::Entry> RuleCatalog::entry(const RuleID& id) {
    const auto& table = entries();
    const auto found = std::ranges::find(table, id, &Entry::id);
    if (found == table.end()) return std::nullopt;
    return *found;
}

}  // namespace qm

std::size_t std::hash<qm::RuleCatalog::Entry>::operator()(const qm::RuleCatalog::Entry& entry) const {
    std::size_t seed = std::hash<qm::RuleID>{}(entry.id);
    qm::hashCombine(seed, std::hash<std::string>{}(entry.title));
    qm::hashCombine(seed, static_cast<std::size_t>(entry.itemClass));
    qm::hashCombine(seed, std::hash<std::string>{}(entry.section));
    return seed;
}
