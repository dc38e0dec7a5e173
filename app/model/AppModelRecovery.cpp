// Start-up recovery: the removals a stop cut short are finished or undone from their records, the
// runs the journal tells of that never ended are closed and reported, and the user is told once.
#include <set>
#include "app/model/AppModel.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"

#include "core/execution/AuditReportReader.h"
#include "core/execution/AuditReportRoom.h"
#include "core/execution/AuditReportWriter.h"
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
    std::vector<std::shared_ptr<const AuditReport>> unsaved;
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
         version = appVersion(), clock = services_.clock] {
            AuditReportRoom::releaseLeftovers(reports);
            // The same entry point a removal run starts with: every record of the app's folder.
            RemovalRecovery::recoverAll();
            std::vector<RecoveredEntry> recovered = RemovalRecovery::takeOutcomes();
            std::vector<InterruptedRun> runs = InterruptedRuns::find(journalPath);
            ExecutionJournal journal(journalPath);
            // A run whose finished line was lost (a journal that could not be written) has its
            // report already: it is only closed.
            if (!runs.empty()) {
                std::set<Uuid> reported;
                for (const AuditReport& report : AuditReportReader::reports(reports)) reported.insert(report.plan.id);
                std::erase_if(runs, [&](const InterruptedRun& run) {
                    if (!reported.contains(run.planID)) return false;
                    journal.appendRecord(InterruptedRuns::closing(run, 0, clock()));
                    return true;
                });
            }
            StartupRecovery recovery;
            recovery.left = RemovalRecovery::takeLeft();
            for (const RecoveredEntry& entry : recovered) ++(entry.removed ? recovery.removed : recovery.restored);
            for (const RecoveredEntry& entry : recovered) journal.appendRecord(InterruptedRuns::recoveredLine(entry));
            for (const std::string& place : recovery.left) journal.appendRecord(InterruptedRuns::leftLine(place));
            const Timestamp now = clock();
            for (std::size_t index = 0; index < runs.size(); ++index) {
                // What recovery did belongs to the run that stopped last.
                const bool last = index + 1 == runs.size();
                AuditReport report = InterruptedRuns::report(
                    runs[index], last ? std::move(recovered) : std::vector<RecoveredEntry>{}, now, version);
                if (last && !recovery.left.empty()) report.execution.unrecordedStaging = recovery.left;
                journal.appendRecord(InterruptedRuns::closing(
                    runs[index], report.execution.recovered ? report.execution.recovered->size() : 0, now));
                try {
                    AuditReportWriter{reports}.write(report);
                } catch (const std::exception&) {
                    recovery.unsaved.push_back(std::make_shared<const AuditReport>(std::move(report)));
                }
                recovery.finishedPerRun.push_back(runs[index].results.size());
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
