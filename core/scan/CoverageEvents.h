#pragma once

#include <string>

#include "core/catalog/LocalizedMessage.h"
#include "core/model/LocationCoverage.h"
#include "core/model/ProviderID.h"
#include "core/scan/CandidateProvider.h"

namespace qm {

// The source's coverage record for one location, as the scan's event.
inline void emitCoverage(const CandidateProvider::Emit& emit, const ProviderID& provider, const std::string& path,
                         LocationStatus status, double duration = 0) {
    emit(ScanEvent{ScanEvent::Coverage{LocationCoverage{path, provider, std::move(status), duration}}});
}

// The record that the source did not scan the location, and why.
inline void emitNotScanned(const CandidateProvider::Emit& emit, const ProviderID& provider, const std::string& path,
                           LocalizedMessage reason) {
    emitCoverage(emit, provider, path, {LocationStatus::NotScanned{std::move(reason)}});
}

}  // namespace qm
