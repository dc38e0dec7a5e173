/*
 * Keeps one constant table of scan sources and answers from it in three ways: the whole table, the
 * identifiers alone, and one entry looked up by identifier. The identifier list is derived from
 * the table on first use, so an entry added, removed or moved there changes all three answers
 * together.
 */
#include "core/scan/ProviderRegistry.h"

#include "core/catalog/L.h"
#include "core/model/ProviderIDs.h"

namespace qm::ProviderRegistry {

const std::vector<ProviderDescriptor>& allDescriptors() {
    namespace core = L::core;
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race. Each row fills ProviderDescriptor by position: id, title, summary, permission,
    // rules section.
    static const std::vector<ProviderDescriptor> descriptors{
        {"browserCaches", core::browser::sourceTitle(), core::browser::sourceSummary(), Permission::none, "A"},
        {"installers", core::installer::sourceTitle(), core::installer::sourceSummary(), Permission::none, "B"},
        {"developmentCaches", core::dev::sourceTitle(), core::dev::sourceSummary(), Permission::none, "C"},
        {"projectEnvironments", core::project::sourceTitle(), core::project::sourceSummary(), Permission::none, "D"},
        {"actionsRunner", core::actionsRunner::sourceTitle(), core::actionsRunner::sourceSummary(), Permission::none,
         "E"},
        {"docker", core::docker::sourceTitle(), core::docker::sourceSummary(), Permission::dockerRunning, "F"},
        {"simulators", core::simulator::sourceTitle(), core::simulator::sourceSummary(), Permission::developerTools,
         "G"},
        {"deviceBackups", core::deviceBackup::sourceTitle(), core::deviceBackup::sourceSummary(),
         Permission::fullDiskAccess, "H"},
        {"finalCut", core::finalCut::sourceTitle(), core::finalCut::sourceSummary(), Permission::none, "I"},
        {"trash", core::trash::sourceTitle(), core::trash::sourceSummary(), Permission::none, "J"},
        {"archiveDuplicates", core::archiveDuplicate::sourceTitle(), core::archiveDuplicate::sourceSummary(),
         Permission::none, "K"},
        {"largeLocations", core::largeLocation::sourceTitle(), core::largeLocation::sourceSummary(), Permission::none,
         "L"},
        {ProviderIDs::hiddenHomeCleanup, core::hidden::cleanupTitle(), core::hidden::cleanupSummary(), Permission::none,
         "HS"},
        {"hiddenHomeInventory", core::hidden::inventoryTitle(), core::hidden::inventorySummary(), Permission::none,
         "HI"},
        {"assistantStorage", core::assistant::title(), core::assistant::summary(), Permission::none, "AS"},
    };
    return descriptors;
}

const std::vector<ProviderID>& allProviderIDs() {
    // Calling allDescriptors() inside the initialiser makes sure the table exists first, whichever
    // function is called first.
    static const std::vector<ProviderID> ids = [] {
        std::vector<ProviderID> result;
        for (const auto& entry : allDescriptors()) result.push_back(entry.id);
        return result;
    }();
    return ids;
}

std::optional<ProviderDescriptor> descriptor(const ProviderID& id) {
    // Walks the table in order and returns a copy of the first match, so identifiers must stay
    // unique: "docker" matches at the sixth row, and a second row with that id would never be
    // reached.
    for (const auto& entry : allDescriptors()) {
        if (entry.id == id) return entry;
    }
    return std::nullopt;
}

}  // namespace qm::ProviderRegistry
