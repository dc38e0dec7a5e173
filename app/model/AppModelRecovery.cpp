// Start-up recovery: the removals a stop cut short are finished or undone from their records, the
// runs the journal tells of that never ended are closed and reported, and the user is told once.
#include <algorithm>
#include <map>
#include <set>

#include "app/model/AppModel.h"
#include "app/model/UnsavedReport.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"
#include "core/execution/AuditReportReader.h"
#include "core/execution/AuditReportRoom.h"
#include "core/execution/InterruptedRuns.h"
#include "core/removal/RemovalRecovery.h"

namespace qm {

namespace {

// What recovery found and did, for the alert; the reports that could not be written.
struct StartupRecovery {
    std::vector<std::size_t> finishedPerRun;
    std::int64_t removed = 0;
    std::int64_t restored = 0;
    std::vector<std::string> left;  // where stopped removals left what recovery could not finish
    std::vector<std::shared_ptr<UnsavedReport>> unsaved;
};

// "<run> <recovered> <partly removed> <left>": each run that was cut short, what recovery did,
// what it could not undo, and where it left what it could not finish; nothing when there was
// nothing to recover.
std::vector<AlertPart> recoveryParts(const StartupRecovery& recovery) {
    std::vector<AlertPart> parts;
    for (const std::size_t finished : recovery.finishedPerRun) {
        parts.push_back({L::alert::interruptedRun(static_cast<std::int64_t>(finished)), " "});
    }
    if (recovery.removed + recovery.restored > 0) {
        parts.push_back({L::alert::interruptedRecovered(recovery.removed, recovery.restored), " "});
    }
    if (!recovery.finishedPerRun.empty()) parts.push_back({L::alert::interruptedPartlyRemoved(), " "});
    if (!recovery.left.empty()) {
        std::string places;
        for (const std::string& place : recovery.left) places += (places.empty() ? "" : "\n") + place;
        parts.push_back({L::alert::interruptedLeft(places), " "});
    }
    if (!parts.empty()) parts.back().separator.clear();
    return parts;
}

}  // namespace

void AppModel::recoverInterruptedRuns(std::function<void()> done) {
    WorkerFlow::run(
        this,
        [journalPath = services_.settingsStore->journalURL(), reports = services_.settingsStore->reportsDirectory(),
         fallback = reportHeader(), clock = services_.clock] {
            // The drafts of the reports that runs left unwritten: their plans and protection.
            std::map<Uuid, AuditReport> drafts;
            for (AuditReport& draft : AuditReportRoom::leftovers(reports)) {
                const Uuid plan = draft.plan.id;
                drafts.insert_or_assign(plan, std::move(draft));
            }
            std::set<Uuid> unreported;
            for (const auto& [plan, draft] : drafts) unreported.insert(plan);
            // The same entry point a removal run starts with: every record of the app's folder.
            RemovalRecovery::recoverAll();
            std::vector<RecoveredEntry> recovered = RemovalRecovery::takeOutcomes();
            std::vector<InterruptedRun> runs = InterruptedRuns::find(journalPath, unreported);
            ExecutionJournal journal(journalPath);
            // A run whose report is there already (its end was not journaled, or a later try
            // wrote it) is only closed.
            if (!runs.empty()) {
                std::set<Uuid> reported;
                for (const AuditReport& report : AuditReportReader::reports(reports)) reported.insert(report.plan.id);
                std::erase_if(runs, [&](const InterruptedRun& run) {
                    if (!reported.contains(run.planID)) return false;
                    journal.appendRecord(run.ended ? InterruptedRuns::reported(run.planID)
                                                   : InterruptedRuns::closing(run, 0, clock()));
                    return true;
                });
            }
            StartupRecovery recovery;
            recovery.left = RemovalRecovery::takeLeft();
            for (const RecoveredEntry& entry : recovered) ++(entry.removed ? recovery.removed : recovery.restored);
            for (const RecoveredEntry& entry : recovered) journal.appendRecord(InterruptedRuns::recoveredLine(entry));
            for (const std::string& place : recovery.left) journal.appendRecord(InterruptedRuns::leftLine(place));
            // What recovery did belongs to the run that stopped last.
            const auto lastCut =
                std::find_if(runs.rbegin(), runs.rend(), [](const InterruptedRun& run) { return !run.ended; });
            const Timestamp now = clock();
            for (auto run = runs.begin(); run != runs.end(); ++run) {
                const auto draft = drafts.find(run->planID);
                std::optional<AuditReport> kept;
                if (draft != drafts.end()) kept = draft->second;
                const bool last = lastCut != runs.rend() && &*lastCut == &*run;
                AuditReport report = InterruptedRuns::report(
                    *run, kept, fallback, last ? std::move(recovered) : std::vector<RecoveredEntry>{}, now);
                if (last && !recovery.left.empty()) report.execution.unrecordedStaging = recovery.left;
                if (!run->ended) {
                    journal.appendRecord(InterruptedRuns::closing(
                        *run, report.execution.recovered ? report.execution.recovered->size() : 0, now));
                    recovery.finishedPerRun.push_back(run->results.size());
                }
                std::optional<AuditReportRoom> room;
                if (kept) room = AuditReportRoom::reopen(reports, kept->id);
                try {
                    UnsavedReport::save(reports, report, room ? &*room : nullptr);
                    if (run->ended) journal.appendRecord(InterruptedRuns::reported(run->planID));
                } catch (const std::exception&) {
                    recovery.unsaved.push_back(std::make_shared<UnsavedReport>(
                        std::move(report), room ? std::make_shared<AuditReportRoom>(std::move(*room)) : nullptr));
                    continue;
                }
                drafts.erase(run->planID);
            }
            // The drafts of runs that never started, or whose reports are there, are done with.
            std::set<Uuid> stillUnsaved;
            for (const std::shared_ptr<UnsavedReport>& report : recovery.unsaved)
                stillUnsaved.insert(report->report().plan.id);
            for (const auto& [plan, draft] : drafts) {
                if (!stillUnsaved.contains(plan)) AuditReportRoom::discard(reports, draft.id);
            }
            return recovery;
        },
        [this, done = std::move(done)](WorkOutcome<StartupRecovery> outcome) {
            std::vector<AlertPart> parts;
            if (auto failure = outcome.failure()) {
                parts.push_back({L::alert::interruptedNotChecked(*failure), ""});
            } else {
                StartupRecovery& recovery = outcome.value();
                for (auto& report : recovery.unsaved) unsavedReports_.push_back(std::move(report));
                parts = recoveryParts(recovery);
            }
            if (!parts.empty()) {
                // An alert of the stores' problems stays, ahead of this one.
                std::vector<AlertPart> shown = alertParts_;
                if (!shown.empty()) shown.back().separator = "\n\n";
                shown.insert(shown.end(), parts.begin(), parts.end());
                setAlertParts(std::move(shown));
            }
            done();
        });
}

}  // namespace qm
