#pragma once

#include <memory>
#include <vector>

#include "core/providers/docker/DockerProvider.h"
#include "core/providers/simulator/SimulatorProvider.h"
#include "core/scan/CandidateProvider.h"

// The registry's list of sources lives here, above the providers it makes; the identifiers and
// descriptors stay with the scan framework (core/scan/ProviderRegistry.h).
namespace qm::ProviderRegistry {

// Where the sources find their external tools: the fixed system places unless a test or a
// benchmark points them at stand-ins.
struct SourceTools {
    DockerProvider::LocateTool docker = ToolPath::installedDocker;
    SimulatorProvider::Locations simulator{};
};

// A new list of the registered providers in registry order; every call builds a new list.
std::vector<std::shared_ptr<const CandidateProvider>> defaultProviders(const SourceTools& tools = {});

}  // namespace qm::ProviderRegistry
