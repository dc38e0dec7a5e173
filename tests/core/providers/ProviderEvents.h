#pragma once

#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "core/model/Candidate.h"
#include "core/model/LocationCoverage.h"
#include "core/model/ScanEvent.h"
#include "core/scan/CandidateProvider.h"

namespace qm::testing {

// What one source emitted, kept apart by kind, with the candidates' locations in order.
struct ProviderEvents {
    std::vector<Candidate> candidates;
    std::vector<LocationCoverage> coverage;

    CandidateProvider::Emit emit() {
        return [this](ScanEvent event) {
            if (auto* found = std::get_if<ScanEvent::Candidate>(&event.value)) {
                candidates.push_back(std::move(found->candidate));
            } else {
                coverage.push_back(std::get<ScanEvent::Coverage>(event.value).coverage);
            }
        };
    }
    std::vector<std::string> locations() const {
        std::vector<std::string> result;
        for (const auto& candidate : candidates) result.push_back(candidate.location);
        return result;
    }
    const Candidate& at(const std::string& location) const {
        for (const auto& candidate : candidates) {
            if (candidate.location == location) return candidate;
        }
        throw std::out_of_range(location);
    }
};

}  // namespace qm::testing
