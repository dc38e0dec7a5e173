#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "core/concurrency/ScanControl.h"
#include "core/model/Candidate.h"
#include "core/model/LocationCoverage.h"
#include "core/model/ScanEvent.h"
#include "core/scan/CandidateProvider.h"

namespace qm::testing {

// What one source emitted, kept apart by kind, with the candidates' locations in order, and the
// order of all events as "candidate <location>" and "coverage <path>".
struct ProviderEvents {
    std::vector<Candidate> candidates;
    std::vector<LocationCoverage> coverage;
    std::vector<std::string> sequence;
    std::vector<std::string> progress;

    CandidateProvider::Emit emit() {
        return [this](ScanEvent event) {
            if (auto* found = std::get_if<ScanEvent::Candidate>(&event.value)) {
                sequence.push_back("candidate " + found->candidate.location);
                candidates.push_back(std::move(found->candidate));
            } else if (auto* line = std::get_if<ScanEvent::Progress>(&event.value)) {
                progress.push_back(line->text);
            } else {
                coverage.push_back(std::get<ScanEvent::Coverage>(event.value).coverage);
                sequence.push_back("coverage " + coverage.back().path);
            }
        };
    }
    // Records each event as emit() does, then cancels the control.
    CandidateProvider::Emit emitThenCancel(std::shared_ptr<ScanControl> control) {
        return [record = emit(), control = std::move(control)](ScanEvent event) {
            record(std::move(event));
            control->cancel();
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
