/*
 * Builds the list of sources a scan can draw on. Each source is created on the spot and handed out
 * as a shared pointer to const, so holders may share it but cannot change it through the list. The
 * caller's tools reach just the Docker and simulator sources; the large-location source gets a
 * fixed number and the others are default-constructed.
 */
#include "core/providers/DefaultProviders.h"

#include "core/providers/assistant/AssistantStorageProvider.h"
#include "core/providers/backup/DeviceBackupProvider.h"
#include "core/providers/browser/BrowserCacheProvider.h"
#include "core/providers/development/DevelopmentCacheProvider.h"
#include "core/providers/docker/DockerProvider.h"
#include "core/providers/duplicates/ArchiveDuplicateProvider.h"
#include "core/providers/finalcut/FinalCutProvider.h"
#include "core/providers/hidden/HiddenHomeCleanupProvider.h"
#include "core/providers/hidden/HiddenHomeInventoryProvider.h"
#include "core/providers/installer/InstallerProvider.h"
#include "core/providers/large/LargeLocationProvider.h"
#include "core/providers/project/ProjectEnvironmentProvider.h"
#include "core/providers/runner/ActionsRunnerProvider.h"
#include "core/providers/simulator/SimulatorProvider.h"
#include "core/providers/trash/TrashProvider.h"

namespace qm::ProviderRegistry {

// The initialiser order is the order callers receive, so a new source belongs at its registry
// position, not simply at the end. The tools are read through a const reference and not moved
// from, so one SourceTools can serve several calls.
std::vector<std::shared_ptr<const CandidateProvider>> defaultProviders(const SourceTools& tools) {
    // The fifteen sources in registry order.
    return {
        std::make_shared<BrowserCacheProvider>(),
        std::make_shared<InstallerProvider>(),
        std::make_shared<DevelopmentCacheProvider>(),
        std::make_shared<ProjectEnvironmentProvider>(),
        std::make_shared<ActionsRunnerProvider>(),
        std::make_shared<DockerProvider>(tools.docker),
        std::make_shared<SimulatorProvider>(tools.simulator),
        std::make_shared<DeviceBackupProvider>(),
        std::make_shared<FinalCutProvider>(),
        std::make_shared<TrashProvider>(),
        std::make_shared<ArchiveDuplicateProvider>(),
        std::make_shared<LargeLocationProvider>(30),
        std::make_shared<HiddenHomeCleanupProvider>(),
        std::make_shared<HiddenHomeInventoryProvider>(),
        std::make_shared<AssistantStorageProvider>(),
    };
}

}  // namespace qm::ProviderRegistry
