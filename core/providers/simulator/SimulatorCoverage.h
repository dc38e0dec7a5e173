#pragma once

#include <string>

#include "core/model/LocationCoverage.h"
#include "core/model/ProviderID.h"
#include "core/scan/CandidateProvider.h"

// The simulator source's identifier and the coverage rows it reports, each with duration 0.
namespace qm::SimulatorCoverage {

inline const ProviderID providerID{"simulators"};
// Labels shown in place of a path for locations that are not folders.
inline const std::string simulatorsLabel = "Simulators";
inline const std::string runtimesLabel = "Simulator runtimes";

inline void emit(const CandidateProvider::Emit& emit, const std::string& path, LocationStatus status) {
    emit(ScanEvent{ScanEvent::Coverage{LocationCoverage{path, providerID, std::move(status), 0}}});
}

}  // namespace qm::SimulatorCoverage
