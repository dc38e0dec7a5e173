#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core/model/Candidate.h"
#include "core/model/LocationCoverage.h"
#include "core/model/ProviderID.h"
#include "core/model/ScanSummary.h"

namespace qm {

// One event of a scan's stream from the coordinator to the app. Per running source: `Started`
// first, then progress, candidates and coverage, then at most one of `ProviderFinished` or
// `ProviderFailed` (nothing when the source was cancelled). `Paused` and `Resumed` may come between
// any two events; `Finished` is the last event, also after cancellation. It lives only in the
// stream, so it has neither a JSON form nor equality.
struct ScanEvent {
    struct Started {
        ProviderID providerID;
    };
    struct Progress {
        ProviderID providerID;
        std::string text;
    };
    struct Candidate {
        qm::Candidate candidate;
    };
    struct Coverage {
        LocationCoverage coverage;
    };
    // The source's scan returned normally, having sent `candidateCount` candidates in this scan.
    struct ProviderFinished {
        ProviderID providerID;
        std::int64_t candidateCount = 0;
    };
    // The source's scan ended with an error other than cancellation, described in English.
    struct ProviderFailed {
        ProviderID providerID;
        std::string message;
    };
    struct Finished {
        ScanSummary summary;
    };
    struct Paused {};
    struct Resumed {};

    std::variant<Started, Progress, Candidate, Coverage, ProviderFinished, ProviderFailed, Finished, Paused, Resumed>
        value;
};

}  // namespace qm
