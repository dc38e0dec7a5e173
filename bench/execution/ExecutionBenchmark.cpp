// Executes a plan of 1,000 reviewed folders (100,000 entries in all) permanently with every check
// of the engine on (the contents walk included, under the music profile for the home), `rm -rf`
// of an identical set of folders, and the plain floor program's loop (RemovalFloor.h) over a third,
// in turns; prints each round's wall and CPU time and the medians of the pairs' ratios, with the
// load average before and after (goals: at most 2.5 on tmpfs, where the engine's own cost shows,
// and 1.2 on a disk). On a file system mounted with online discard every unlink waits for the
// device, so every side then times mostly the disk and its other users.
//   bench-execution [--small] [work folder] [rounds]     (--small: 2 folders, once)
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "RemovalFloor.h"
#include "ReviewedFolders.h"
#include "WorkFolder.h"
#include "core/execution/ExecutionEngine.h"

namespace {

using namespace qm;

// What became of the first few items that were not removed: a round that stops must say why.
void printUnremoved(const ExecutionReport& report) {
    constexpr int shown = 5;
    int count = 0;
    for (const auto& result : report.results) {
        if (std::holds_alternative<ItemOutcome::Removed>(result.outcome.value)) continue;
        if (count++ < shown) {
            std::fprintf(stderr, "  %s: %s\n", result.location.c_str(),
                         json::Encoder::shared().text(result.outcome).c_str());
        }
    }
    if (count > shown) std::fprintf(stderr, "  ... and %d more\n", count - shown);
}

// User and system time of this process so far, all its threads together.
double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool isOnTmpfs(const std::string& path) {
    struct statfs volume {};
    return ::statfs(path.c_str(), &volume) == 0 && volume.f_type == TMPFS_MAGIC;
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    return bench::guardedMain([&] {
        const bench::WorkFolder folder(arguments.workParent());
        const std::string& work = folder.path();
        const int rounds = arguments.small ? 1 : std::stoi(arguments.at(1, "5"));
        const int folderCount = arguments.small ? 2 : 1000;
        const std::string home = work + "/home";
        const ProtectionEngine protection = bench::ReviewedFolders::protection(home);
        bench::ReviewedFolders::keepRemovalRecords(work);
        std::printf("load average   %s (before)\n", bench::loadAverage().c_str());
        std::vector<double> engineTimes;
        std::vector<double> engineCPU;
        std::vector<double> rmTimes;
        std::vector<double> rmCPU;
        std::vector<double> floorTimes;
        for (int round = 0; round < rounds; ++round) {
            const auto ours = home + "/Library/Caches/ours";
            const auto theirs = home + "/Library/Caches/rm";
            const auto plain = home + "/Library/Caches/floor";
            bench::ReviewedFolders::make(ours, folderCount);
            bench::ReviewedFolders::make(theirs, folderCount);
            bench::ReviewedFolders::make(plain, folderCount);
            std::vector<std::string> plainFolders;
            for (const auto& entry : std::filesystem::directory_iterator(plain)) plainFolders.push_back(entry.path());
            const auto plan = bench::ReviewedFolders::plan(ours, folderCount, protection,
                                                           DeletionMethod{DeletionMethod::PermanentDelete{}});
            ExecutionEngine engine(bench::ReviewedFolders::services(home, work));
            const ExecutionOptions options = bench::ReviewedFolders::options(home);
            // A small run times nothing worth waiting for every other writer on the machine to flush.
            if (!arguments.small) ::sync();

            ExecutionReport report;
            // Alternate which goes first, so neither always meets a warmer cache.
            const auto runEngine = [&] {
                const double cpuBefore = cpuSeconds();
                engineTimes.push_back(bench::secondsOf([&] {
                    report = engine.execute(
                        plan, options, [](ExecutionEvent) {}, ExecutionEngine::EventTiming::afterEachBatch);
                }));
                engineCPU.push_back(cpuSeconds() - cpuBefore);
            };
            const auto runRm = [&] {
                const auto usage = bench::run({"rm", "-rf", theirs});
                rmTimes.push_back(usage.seconds);
                rmCPU.push_back(usage.cpuSeconds);
            };
            int floorRemoved = 0;
            const auto runFloor = [&] {
                floorTimes.push_back(bench::secondsOf(
                    [&] { floorRemoved = bench::RemovalFloor::removeAll(plainFolders, work + "/removal-records"); }));
            };
            // Each in turn goes first.
            const std::vector<std::function<void()>> sides{runEngine, runRm, runFloor};
            for (std::size_t side = 0; side < sides.size(); ++side) sides[(side + round) % sides.size()]();
            std::printf(
                "round %d: engine %.3f s, %.3f s CPU (%lld removed of %zu), rm -rf %.3f s, %.3f s CPU, floor %.3f s "
                "(%d removed), ratio %.2f, floor / rm -rf %.2f\n",
                round + 1, engineTimes.back(), engineCPU.back(), static_cast<long long>(report.succeeded()),
                report.results.size(), rmTimes.back(), rmCPU.back(), floorTimes.back(), floorRemoved,
                engineTimes.back() / rmTimes.back(), floorTimes.back() / rmTimes.back());
            std::fflush(stdout);  // each round shows at once, also when the output is a file
            std::filesystem::remove_all(ours);
            std::filesystem::remove_all(plain);
            if (floorRemoved != folderCount) {
                std::fprintf(stderr, "the floor did not remove every folder\n");
                return 1;
            }
            if (report.succeeded() != static_cast<std::int64_t>(plan.items.size())) {
                std::fprintf(stderr, "the engine did not remove every folder\n");
                printUnremoved(report);
                return 1;
            }
        }
        std::printf("load average   %s (after)\n", bench::loadAverage().c_str());
        std::printf("median engine %.3f s, %.3f s CPU; median rm -rf %.3f s, %.3f s CPU\n", bench::median(engineTimes),
                    bench::median(engineCPU), bench::median(rmTimes), bench::median(rmCPU));
        std::printf("wall ratio %.2f (goal: at most %s), CPU ratio %.2f (medians of the pairs)\n",
                    bench::medianRatio(engineTimes, rmTimes), isOnTmpfs(work) ? "2.50 on tmpfs" : "1.20 on a disk",
                    bench::medianRatio(engineCPU, rmCPU));
        std::printf("floor %.3f s (median): floor / rm -rf %.2f, engine / floor %.2f (medians of the pairs)\n",
                    bench::median(floorTimes), bench::medianRatio(floorTimes, rmTimes),
                    bench::medianRatio(engineTimes, floorTimes));
        return 0;
    });
}
