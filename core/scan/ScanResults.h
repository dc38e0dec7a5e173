#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include "core/model/Candidate.h"
#include "core/model/CandidateID.h"
#include "core/model/LocationCoverage.h"
#include "core/model/ProviderID.h"
#include "core/model/ScanEvent.h"
#include "core/model/ScanSummary.h"

namespace qm {

// The merged state of the scans the user reviews. It survives from scan to scan: a candidate is
// replaced when its source reports it again, dropped when its source completes without reporting
// it, and marked stale when its source did not complete and did not report it again. Each scan
// has a generation, so that events of an abandoned scan cannot change a newer one's state.
//
// A plain value owned by one thread (the app's GUI thread), changed only through its operations.
// Invariant: every stale id is a key of `candidates`; the per-scan fields describe only the
// current generation.
struct ScanResults {
    std::int64_t generation = 0;  // 0 before the first scan
    std::unordered_map<CandidateID, Candidate> candidates{};
    std::unordered_set<CandidateID> stale{};   // kept from earlier scans, not vouched for now
    std::vector<LocationCoverage> coverage{};  // of the current scan, in arrival order
    std::unordered_set<ProviderID> running{};
    std::unordered_set<ProviderID> completed{};
    std::unordered_map<ProviderID, std::string> failed{};  // with the failure message
    std::optional<ScanSummary> summary{};                  // of the last finished scan; none while one runs
    // The ids each source reported in the current scan, keyed by the candidate's own providerID.
    std::unordered_map<ProviderID, std::unordered_set<CandidateID>> seen{};

    // Starts a new scan: the next generation, the per-scan fields emptied, candidates and stale
    // marks kept. Returns the generation to pass with every event of that scan.
    std::int64_t beginScan();

    // Applies an event of the given scan. An event of another generation changes nothing and
    // gives false; every event of the current one gives true, also those that change nothing.
    // A candidate is moved in: pass the event as an rvalue where it is no longer needed.
    bool apply(ScanEvent event, std::int64_t eventGeneration);

    // The candidate's own selectability, and not stale.
    bool isSelectable(const Candidate& candidate) const;

    // Every candidate that is not stale, in no particular order.
    std::vector<Candidate> current() const;

    // Stores a candidate under its id (after it was inspected again); stale marks stay.
    void update(const Candidate& candidate);

    // Forgets the candidates (after they were removed); ids not present are ignored.
    void remove(const std::vector<CandidateID>& ids);

    // Forgets everything about the sources: their candidates, stale marks, coverage rows (the
    // others keep their order) and per-scan entries. The generation and summary stay.
    void remove(const std::unordered_set<ProviderID>& providers);

    bool operator==(const ScanResults&) const = default;

private:
    void finishProvider(const ProviderID& provider);
    void finishScan(const ScanSummary& finished);
};

}  // namespace qm
