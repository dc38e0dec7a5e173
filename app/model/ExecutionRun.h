#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "app/model/ExecutionProgress.h"
#include "core/base/Timestamp.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/execution/AuditReport.h"
#include "core/execution/AuditReportRoom.h"
#include "core/execution/DeletionPlan.h"
#include "core/execution/ExecutionEvent.h"
#include "core/execution/ExecutionReport.h"

namespace qm {

// One removal run as the model follows it: the progress the sheet shows and the engine's report.
// Fed the run's events in order on the GUI thread.
class ExecutionRun {
public:
    // The plan is shared with the progress, never copied: a run may hold thousands of items.
    explicit ExecutionRun(std::shared_ptr<const DeletionPlan> plan) : progress_{std::move(plan)} {}

    const ExecutionProgress& progress() const { return progress_; }
    const DeletionPlan& plan() const { return *progress_.plan; }

    // Takes one event; true when the progress changed.
    bool apply(const ExecutionEvent& event);
    // Cancel Remaining: the progress says so until the run ends, whatever items still finish.
    void requestCancel() { progress_.cancelRequested = true; }

    // The run ends before its first item, as its engine could not be made.
    void failToStart(LocalizedMessage reason) { startFailure_ = std::move(reason); }

    // The engine's report; when the stream ended without one, a cancelled report of the results
    // seen, every other item of the plan cancelled at `now`, or failed with the reason the run
    // could not start. Moved out: the run is over.
    ExecutionReport takeReport(Timestamp now);

    // The run's report as it began (no plan, no results), made before its first item.
    void keepReportHeader(AuditReport header) { reportHeader_ = std::move(header); }
    AuditReport takeReportHeader() { return std::move(reportHeader_); }
    // The room kept for the run's report from before its first item; none when there was none.
    void keepReportRoom(std::shared_ptr<AuditReportRoom> room) { reportRoom_ = std::move(room); }
    std::shared_ptr<AuditReportRoom> takeReportRoom() { return std::move(reportRoom_); }

private:
    ExecutionProgress progress_;
    AuditReport reportHeader_;
    std::shared_ptr<AuditReportRoom> reportRoom_;
    std::optional<ExecutionReport> finished_;
    std::optional<LocalizedMessage> startFailure_;
};

}  // namespace qm
