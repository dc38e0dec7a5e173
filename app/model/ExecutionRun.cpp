/*
 * Folds a run's events into its progress and, at the end, yields one report. The engine's own
 * report wins; without it, one is put together from the results seen and the plan's remaining
 * items.
 */
#include "app/model/ExecutionRun.h"

#include <type_traits>

namespace qm {

bool ExecutionRun::apply(const ExecutionEvent& event) {
    return std::visit(
        [this]<class C>(const C& value) {
            if constexpr (std::is_same_v<C, ExecutionEvent::ItemStarted>) {
                progress_.current = value.item;
                return true;
            } else if constexpr (std::is_same_v<C, ExecutionEvent::ItemFinished>) {
                progress_.results.push_back(value.result);
                progress_.current.reset();
                return true;
            } else if constexpr (std::is_same_v<C, ExecutionEvent::Finished>) {
                finished_ = value.report;
                // The report is not part of the progress, so nothing needs publishing.
                return false;
            } else {
                return false;
            }
        },
        event.value);
}

ExecutionReport ExecutionRun::takeReport(Timestamp now) {
    if (finished_) return std::move(*finished_);
    // The engine always ends with its report; a stream cut short must still end the sheet, and it
    // must not read as a run that finished its work.
    const DeletionPlan& plan = *progress_.plan;
    // Moves the results out of the progress, which must not be read for them afterwards.
    ExecutionReport report{.planID = plan.id, .planDigest = plan.digest, .results = std::move(progress_.results)};
    report.startedAt = report.results.empty() ? now : report.results.front().startedAt;
    report.finishedAt = now;
    report.wasCancelled = !startFailure_;
    const ItemOutcome notReached =
        startFailure_ ? ItemOutcome{ItemOutcome::Failed{*startFailure_}} : ItemOutcome{ItemOutcome::Cancelled{}};
    // Takes the results to cover the plan's first items in order: with 5 items and 2 results,
    // indices 2 to 4 are filled in.
    for (std::size_t index = report.results.size(); index < plan.items.size(); ++index) {
        const PlanItem& item = plan.items[index];
        report.results.push_back(ItemResult{item.id, item.name, item.location, item.method, notReached, now, now});
    }
    return report;
}

}  // namespace qm
