// Project discovery as a scan runs it: the project source walks a home-like tree as its one
// project root, recognises the projects and has every generated folder measured and inspected
// by the candidate factory, with the music-production profile for that home and the system's
// process table, and `du -s` of the same tree, in turns over several rounds (who goes first
// alternates); prints each round, the load average and the ratio of the medians (goal: at most 1.5).
//   bench-project-discovery [--small] [work folder] [files] [rounds]
//     (a new tree of 100,000 file entries, or 2,000 with --small; 5 rounds, or 1 with --small)
//   bench-project-discovery scan TREE  (the scan alone over a tree, to time the whole process)
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"
#include "core/providers/project/ProjectEnvironmentProvider.h"
#include "core/scan/ScanContext.h"
#include "core/system/SystemProcessInspector.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace {

// The tests' context for a fixture home, with the system's process table and clock.
qm::ScanContext contextFor(const std::string& home) {
    qm::ScanScope scope;
    scope.projectRoots = {home};
    qm::ScanContextFields fields = qm::testing::contextFields(home, std::move(scope));
    fields.processes = std::make_shared<qm::SystemProcessInspector>();
    fields.now = [] { return std::chrono::system_clock::now(); };
    return qm::ScanContext(std::move(fields));
}

// The scan over the tree; prints what it found and gives its seconds.
double scan(const std::string& tree) {
    const qm::ScanContext context = contextFor(tree);
    std::size_t candidates = 0;
    const double seconds = qm::bench::secondsOf([&] {
        qm::ProjectEnvironmentProvider().scan(context, [&candidates](qm::ScanEvent event) {
            candidates += std::holds_alternative<qm::ScanEvent::Candidate>(event.value) ? 1 : 0;
        });
    });
    std::printf("candidates     %zu\n", candidates);
    std::printf("scan           %.3f s\n", seconds);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qm;
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    if (arguments.at(0, "") == "scan") {
        scan(arguments.at(1, "."));
        return 0;
    }
    const bench::WorkFolder work(arguments.workParent());
    const std::string tree = work.path() + "/home";
    const std::string files = arguments.at(1, arguments.small ? "200" : "100000");
    bench::run({QUILLMOOR_PYTHON, QUILLMOOR_MAKE_TREE, tree, "--files", files});
    const int rounds = arguments.small ? 1 : std::stoi(arguments.at(2, "5"));
    bench::run({"du", "-s", tree});  // warms the cache for both
    std::printf("load average   %s (before)\n", bench::loadAverage().c_str());
    std::vector<double> scanTimes;
    std::vector<double> duTimes;
    const auto runDu = [&] { duTimes.push_back(bench::secondsOf([&] { bench::run({"du", "-s", tree}); })); };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) runDu();
        scanTimes.push_back(scan(tree));
        if (round % 2 == 1) runDu();
        std::printf("du -s          %.3f s (round %d)\n", duTimes.back(), round + 1);
    }
    std::printf("load average   %s (after)\n", bench::loadAverage().c_str());
    std::printf("median         scan %.3f s, du -s %.3f s\n", bench::median(scanTimes), bench::median(duTimes));
    std::printf("ratio          %.2f (of the medians; goal: at most 1.50)\n",
                bench::median(scanTimes) / bench::median(duTimes));
    return 0;
}
