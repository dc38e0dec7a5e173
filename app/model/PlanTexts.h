#pragma once

#include <optional>
#include <string>

#include "core/catalog/LocalizedMessage.h"
#include "core/execution/DeletionPlan.h"
#include "core/execution/ExecutionReport.h"
#include "core/execution/ItemOutcome.h"
#include "core/scan/ScanResults.h"

// What the plan sheet says about a plan and a run: each figure and wording worked out in one
// place, from the values alone, so the views only lay them out.
namespace qm::PlanTexts {

// How many items the plan removes at once: every method but the move to the Trash.
std::int64_t immediateCount(const DeletionPlan& plan);
// The confirm button: "Move N Items to Trash" when nothing is removed at once, "Delete N Items
// Permanently" when everything is, "Remove N Items" for a mix.
LocalizedMessage confirmTitle(const DeletionPlan& plan);
// "Nothing in this plan can be removed.", or the count, the estimate and what is freed at once.
LocalizedMessage summary(const DeletionPlan& plan);
// What the estimate leaves out because those files also have links outside the plan (a pnpm
// project's files, linked from its store); none when nothing is left out.
std::optional<LocalizedMessage> linkedOutsideNote(const DeletionPlan& plan);

// Whether the item's candidate, as the results hold it now, can go both to the Trash and away
// for good; a candidate gone from the results offers no choice.
bool offersMethodChoice(const PlanItem& item, const ScanResults& results);

// The "Estimated removed" figure, as its note says: the reviewed sizes of the plan's items the run
// deleted permanently. (The report's own total counts the bytes each removal reported.)
ByteCount reviewedRemovedBytes(const ExecutionReport& report, const DeletionPlan& plan);

// The measured free-space figure: zero with the nothing-removed note when nothing went, else the
// signed change ("−2.50 MB" with U+2212, "+0 bytes") or "Unavailable" without both samples.
struct MeasuredFigure {
    LocalizedMessage value;
    LocalizedMessage note;
};
MeasuredFigure measuredFigure(const ExecutionReport& report);

// An outcome's line in the outcome list and its symbol.
LocalizedMessage outcomeText(const ItemOutcome& outcome);
std::string outcomeSymbol(const ItemOutcome& outcome);

}  // namespace qm::PlanTexts
