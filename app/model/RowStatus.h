#pragma once

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Candidate.h"

namespace qm {

// The status cell's text for one candidate row, and whether it asks for the user's attention.
struct RowStatus {
    LocalizedMessage message;
    bool needsAttention = false;

    bool operator==(const RowStatus&) const = default;
};

// One message per candidate by a fixed decision list: stale first, then the hidden-folder
// review's own verdicts, protection, running or updated apps, blocking restrictions, items to
// review inside, the recommendation, and last how the item comes back.
RowStatus rowStatus(const Candidate& candidate, bool isStale);

// Why a candidate's checkbox is not offered. A candidate with a removal method that is refused
// for another reason (its class, say) tells that reason through its row status; "no removal
// method" is said only of one that has none.
LocalizedMessage notSelectableReason(const Candidate& candidate, bool isStale, bool removalsPaused);

}  // namespace qm
