#pragma once
#include <functional>
#include <map>
#include <string>
#include "core/model/ContentRole.h"
#include "core/model/ScanEvent.h"
#include "core/scan/ProviderDescriptor.h"

namespace qm {

class ScanContext;

// One scan source: knows where one kind of reclaimable space lives, looks there during a scan
// and reports what it found as scan events. Providers hold no state between or during scans
// (beyond their constant configuration), so one value serves every scan and may run
// concurrently with other providers.
class CandidateProvider {
public:
    // Delivers one event to the scan's stream; blocks only while the event is tallied, never fails.
    using Emit = std::function<void(ScanEvent)>;
    // Work a source begins at the scan's start, before its turn (preparation()).
    using Preparation = std::function<void(const ScanContext&)>;

    virtual ~CandidateProvider() = default;

    // A constant description of the source.
    virtual ProviderDescriptor descriptor() const = 0;

    // Looks for the source's items and reports them through `emit` only: `candidate` events for
    // what it proposes or reports and `coverage` events for each location it looked at (or could
    // not). It calls the context's control checkpoint between steps, so a paused scan holds it and
    // a cancelled one ends it with CancellationError. Returning means the source finished; any
    // other exception is reported as the source's failure with its what() text. The framing
    // events (started, finished, failed) come from the coordinator, never from here. Candidates
    // for paths are built with CandidateFactory::makePathCandidate.
    virtual void scan(const ScanContext& context, const Emit& emit) const = 0;

    // The names of folders the source measures as candidates, each with the role its walk
    // judges them under (no exemptions, no manifest, the scan's limits, the root's names kept):
    // another source's walk that reads such a folder anyway measures it for the source on the way.
    virtual std::map<std::string, ContentRole, std::less<>> measuredFolderNames() const { return {}; }

    // Work the coordinator runs on a thread of its own from the scan's start, beside the sources
    // scanning before this one: it sends no event and only makes what this source's scan takes
    // later through the context (its plain measurements), so a long walk need not wait for its
    // turn while the events keep the sources' order. It gets the context the scan gets, under a
    // child of its control that is cancelled once every source has ended; what it throws is
    // dropped (the scan meets the same). None by default.
    virtual Preparation preparation() const { return {}; }
};

}  // namespace qm
