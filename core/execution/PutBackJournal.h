#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/base/Timestamp.h"
#include "core/execution/ExecutionJournal.h"
#include "core/execution/PutBackState.h"
#include "core/execution/TrashedItem.h"

// The journal records of put-back attempts, and the dates of the successful ones read back.
namespace qm::PutBackJournal {

// The record of one attempt: "event" "putBack", "item" the item's id, "from" its Trash path, "to"
// its original path, "result" "putBack" when the item was moved back (no refusal) or "refused: "
// and the refusing state's English explanation (also when that state is backInPlace: nothing
// moved), "at" the time in ISO 8601 UTC. Pure.
ExecutionJournal::Record record(const TrashedItem& item, const std::optional<PutBackState>& refusal, Timestamp at);

// The date of the last successful put back of each item id, from the journal's lines in order (a
// later line wins). Lines that are not successful put-back records are passed over; a journal
// that cannot be read gives none. Never fails.
std::map<std::string, Timestamp> putBackDates(const std::string& journalPath);

}  // namespace qm::PutBackJournal
