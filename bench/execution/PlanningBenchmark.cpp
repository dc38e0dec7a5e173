// Times DeletionPlanner::makePlan over a selection of 100,000 candidates (1,000 with --small) checked against the
// built-in profile: folders and single files of several sources, Docker images, items inside
// other selected items and verified duplicates. The plan must take well under a second; report
// the median of the repetitions:
//   bench-planning --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "GoogleBenchmarkMain.h"
#include "core/execution/DeletionPlanner.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/protection/ProtectionEngine.h"

namespace qm::bench {
namespace {

std::size_t selectionSize = 100'000;
const std::string home = "/Users/bench";
const DeletionMethod trash{DeletionMethod::MoveToTrash{}};
const DeletionMethod permanent{DeletionMethod::PermanentDelete{}};

ContentInspection inspected(std::size_t index) {
    ContentInspection inspection;
    inspection.entryCount = static_cast<std::int64_t>(index % 500 + 1);
    inspection.digest = std::to_string(index) + "0123456789abcdef0123456789abcdef-" + std::to_string(index % 500 + 1);
    return inspection;
}

FileIdentity identity(std::size_t index, FileType type) {
    FileIdentity result;
    result.device = 16777220;
    result.inode = 1'000'000 + index;
    result.fileType = type;
    result.size = 4096 * (index % 7 + 1);
    result.allocated = result.size;
    result.modificationTime = 1'700'000'000.25 + static_cast<double>(index);
    result.linkCount = 1;
    result.uid = 501;
    result.gid = 20;
    result.mode = 0755;
    return result;
}

// One candidate of the mix: nine in ten are paths (one in ten of those a single file, one in
// twenty inside the folder before it, one in fifty a duplicate whose survivor stays), the rest
// Docker images.
Candidate candidate(std::size_t index) {
    CandidateFields fields;
    fields.itemClass = ItemClass::recreatable;
    fields.size.allocated = ByteCount{4096 * (index % 97 + 1)};
    const std::string folder =
        home + "/Library/Caches/source" + std::to_string(index % 40) + "/item" + std::to_string(index);
    if (index % 10 == 9) {
        const std::string id = "sha256:" + std::to_string(index);
        fields.providerID = "docker";
        fields.kind = CandidateKind{CandidateKind::DockerImage{id}};
        fields.name = LocalizedMessage::verbatim("image " + id);
        fields.availableMethods = {DeletionMethod{DeletionMethod::DockerRemoveImage{id}}};
        return Candidate(std::move(fields));
    }
    fields.providerID = "developmentCaches";
    fields.availableMethods = {trash, permanent};
    std::string path = folder;
    if (index % 20 == 1) {
        // Inside the folder of the candidate before it, which is selected too.
        path = home + "/Library/Caches/source" + std::to_string((index - 1) % 40) + "/item" +
               std::to_string(index - 1) + "/nested";
    }
    if (index % 10 == 3) {
        path += ".log";
        fields.identity = identity(index, FileType::regular);
    } else {
        fields.identity = identity(index, FileType::directory);
        fields.inspection = inspected(index);
    }
    if (index % 50 == 7) {
        fields.duplicate = DuplicateInfo{home + "/Documents/kept/file" + std::to_string(index),
                                         identity(index + selectionSize, FileType::regular),
                                         std::string(64, 'a'),
                                         {},
                                         {}};
    }
    fields.kind = CandidateKind{CandidateKind::Path{path}};
    fields.name = LocalizedMessage::verbatim("item " + std::to_string(index));
    fields.location = path;
    return Candidate(std::move(fields));
}

void makePlan(benchmark::State& state) {
    const ProtectionEngine engine(MusicProductionProfile::profile(home), {}, home);
    const DeletionPlanner planner{engine, trash};
    std::vector<Candidate> candidates;
    std::set<CandidateID> selection;
    candidates.reserve(selectionSize);
    for (std::size_t index = 0; index < selectionSize; ++index) {
        candidates.push_back(candidate(index));
        selection.insert(candidates.back().id);
    }
    std::size_t items = 0;
    for (auto _ : state) {
        const auto plan = planner.makePlan(selection, candidates, Timestamp{});
        items = plan.items.size();
        benchmark::DoNotOptimize(plan.digest);
    }
    state.counters["selected"] = static_cast<double>(selectionSize);
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(makePlan)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm::bench

int main(int argc, char** argv) {
    return qm::bench::googleBenchmarkMain(argc, argv, [] { qm::bench::selectionSize = 1'000; });
}
