/*
 * Folds the events of successive scans into one table of candidates. The caller takes a generation
 * from beginScan and passes it with each event to apply, which dispatches on the event's type.
 * Candidate events record their ids in `seen`; when a source finishes, finishProvider compares its
 * stored candidates with that record and drops the unreported ones. Sources that did not finish
 * are settled by finishScan at the scan's end, which marks their unreported candidates stale
 * instead.
 */
#include "core/scan/ScanResults.h"

#include <cstdlib>
#include <limits>
#include <type_traits>

namespace qm {

std::int64_t ScanResults::beginScan() {
    // Signed overflow would be undefined behaviour, so the process ends rather than count past the
    // maximum.
    if (generation == std::numeric_limits<std::int64_t>::max()) std::abort();
    ++generation;
    coverage.clear();
    running.clear();
    completed.clear();
    failed.clear();
    seen.clear();
    summary.reset();
    return generation;
}

bool ScanResults::apply(ScanEvent event, std::int64_t eventGeneration) {
    if (eventGeneration != generation) return false;
    std::visit(
        [this](auto& value) {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, ScanEvent::Started>) {
                running.insert(value.providerID);
            } else if constexpr (std::is_same_v<Case, ScanEvent::Candidate>) {
                Candidate& candidate = value.candidate;
                seen[candidate.providerID].insert(candidate.id);
                stale.erase(candidate.id);
                // Copied first, so that the key does not refer into the candidate being moved
                // from.
                const CandidateID id = candidate.id;
                candidates.insert_or_assign(id, std::move(candidate));
            } else if constexpr (std::is_same_v<Case, ScanEvent::Coverage>) {
                coverage.push_back(value.coverage);
            } else if constexpr (std::is_same_v<Case, ScanEvent::ProviderFinished>) {
                finishProvider(value.providerID);
            } else if constexpr (std::is_same_v<Case, ScanEvent::ProviderFailed>) {
                // The source is not added to `completed` and its `seen` entry stays, so finishScan
                // can still tell which of its candidates were reported before the failure.
                running.erase(value.providerID);
                failed.insert_or_assign(value.providerID, value.message);
            } else if constexpr (std::is_same_v<Case, ScanEvent::Finished>) {
                finishScan(value.summary);
            }
            // Progress, paused and resumed change nothing.
        },
        event.value);
    return true;
}

void ScanResults::finishProvider(const ProviderID& provider) {
    running.erase(provider);
    completed.insert(provider);
    // Stands in for a source without reports, which thereby loses all its candidates. With A and B
    // stored and only A reported, B alone goes.
    static const std::unordered_set<CandidateID> none;
    const auto seenEntry = seen.find(provider);
    const auto& reported = seenEntry != seen.end() ? seenEntry->second : none;
    std::erase_if(candidates, [&](const auto& entry) {
        const bool gone = entry.second.providerID == provider && !reported.contains(entry.first);
        if (gone) stale.erase(entry.first);
        return gone;
    });
    // A finished source's reports are read no more: the scan's end passes over completed sources.
    seen.erase(provider);
}

void ScanResults::finishScan(const ScanSummary& finished) {
    running.clear();
    summary = finished;
    for (const auto& [id, candidate] : candidates) {
        // This test must come first: finishProvider erased the source's `seen` entry, so its fresh
        // candidates would look unreported below.
        if (completed.contains(candidate.providerID)) continue;
        const auto seenEntry = seen.find(candidate.providerID);
        if (seenEntry != seen.end() && seenEntry->second.contains(id)) continue;
        // Also reached for sources that sent no events in this scan.
        stale.insert(id);
    }
}

bool ScanResults::isSelectable(const Candidate& candidate) const {
    // The mark is looked up by id, so a copy held elsewhere is judged by the present state.
    return candidate.isSelectable() && !stale.contains(candidate.id);
}

std::vector<Candidate> ScanResults::current() const {
    std::vector<Candidate> result;
    result.reserve(candidates.size());
    for (const auto& [id, candidate] : candidates) {
        if (!stale.contains(id)) result.push_back(candidate);
    }
    return result;
}

void ScanResults::update(const Candidate& candidate) { candidates.insert_or_assign(candidate.id, candidate); }

void ScanResults::remove(const std::vector<CandidateID>& ids) {
    for (const auto& id : ids) {
        candidates.erase(id);
        stale.erase(id);
    }
}

void ScanResults::remove(const std::unordered_set<ProviderID>& providers) {
    std::erase_if(candidates, [&](const auto& entry) {
        const bool gone = providers.contains(entry.second.providerID);
        // Erased along with the candidate, since a stale id must remain a key of `candidates`.
        if (gone) stale.erase(entry.first);
        return gone;
    });
    std::erase_if(coverage, [&](const LocationCoverage& row) { return providers.contains(row.providerID); });
    for (const auto& provider : providers) {
        running.erase(provider);
        completed.erase(provider);
        failed.erase(provider);
        seen.erase(provider);
    }
}

}  // namespace qm
