// Feeds arbitrary bytes as the execution journal the app reads at start-up for the runs a stop
// cut short, and closes each run found as the app does: its report is written to the reports
// folder and its closing line appended. Checks that every report reads back as written (the app
// knows a run was reported by its report), that a journal so closed tells of no run left open, so
// that no run is reported again at every start, and that a run started after it is found.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/execution/AuditReportReader.h"
#include "core/execution/AuditReportWriter.h"
#include "core/execution/ExecutionJournal.h"
#include "core/execution/InterruptedRuns.h"
#include "fuzz/FuzzFolder.h"

namespace {

namespace fs = std::filesystem;
using qm::fuzz::require;

// The data folder of the run: the journal and the reports folder.
const qm::fuzz::FuzzFolder& dataFolder() {
    static const qm::fuzz::FuzzFolder instance("fuzz-interrupted-runs");
    return instance;
}

std::string journalPath() { return (dataFolder().path / "execution-journal.jsonl").string(); }
std::string reportsPath() { return (dataFolder().path / "Reports").string(); }

const qm::Timestamp now = qm::Timestamp{} + std::chrono::seconds(1'760'000'000);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(journalPath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fs::remove_all(reportsPath());

    const auto runs = qm::InterruptedRuns::find(journalPath());
    qm::ExecutionJournal journal(journalPath());
    const std::vector<qm::RecoveredEntry> recovered{{"/home/someone/item", false, "/home/someone/item 2"}};
    qm::AuditReport fallback;
    fallback.appVersion = "fuzz";
    for (const auto& run : runs) {
        const auto report = qm::InterruptedRuns::report(run, std::nullopt, fallback, recovered, now);
        qm::AuditReportWriter{reportsPath()}.write(report);
        const auto read = qm::AuditReportReader::reports(reportsPath());
        require(read.size() == 1 && read.front() == report);
        fs::remove_all(reportsPath());
        journal.appendRecord(run.ended ? qm::InterruptedRuns::reported(run.planID)
                                       : qm::InterruptedRuns::closing(run, recovered.size(), now));
    }
    require(qm::InterruptedRuns::find(journalPath()).empty());

    // A run started after whatever the journal held, and never ended, is found.
    static const qm::Uuid later = *qm::Uuid::parse("0E984725-C51C-4BF4-9960-E1C80E27ABA0");
    journal.appendRecord({{"event", "started"}, {"plan", later.text()}, {"at", "2026-03-01T09:00:00Z"}});
    const auto found = qm::InterruptedRuns::find(journalPath());
    require(found.size() == 1 && found.front().planID == later);
    return 0;
}
