// Moving reviewed folders to the Trash: the plain floor program's loop (TrashFloor.h) and the
// engine's run as the app makes it (every check on, events passed on after each batch), over
// identical folders in turns; prints each round's time per item of both and the medians, with the
// load average before and after (goal: the engine at most 1.3 times the floor).
//   bench-trash-floor [--small] [work folder] [rounds] [folders]   (--small: 4 folders, once)
// The floor as a whole process, over the next peer set of a work folder bench-execution-driver
// prepared for the Trash (`prepare WORK SETS FOLDERS trash`), to time beside its `run WORK`:
//   bench-trash-floor floor WORK
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "ExecutionSets.h"
#include "ReviewedFolders.h"
#include "TrashFloor.h"
#include "WorkFolder.h"
#include "core/execution/ExecutionEngine.h"

namespace {

using namespace qm;
namespace fs = std::filesystem;

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path().string());
    return entries;
}

// The floor over the next peer set of the driver's work folder.
int floorOfNextSet(const std::string& work) {
    const auto set = bench::ExecutionSets::nextSet(bench::ExecutionSets::peerSets(work));
    if (!set) throw std::runtime_error("no peer set left: prepare more");
    // Out of the sets first, so the next run takes the next set though this one stays, empty.
    const std::string taken = bench::ExecutionSets::peerTrash(work) + "/from-" + *set;
    fs::rename(bench::ExecutionSets::peerSets(work) + "/" + *set, taken);
    const auto folders = entriesOf(taken);
    const int moved =
        bench::TrashFloor::moveAll(folders, bench::ExecutionSets::peerTrash(work) + "/" + *set, work + "/floor.jsonl");
    return moved == static_cast<int>(folders.size()) ? 0 : 1;
}

int sideBySide(const bench::BenchmarkArguments& arguments) {
    const bench::WorkFolder folder(arguments.workParent());
    const std::string& work = folder.path();
    const int rounds = arguments.small ? 1 : std::stoi(arguments.at(1, "7"));
    const int count = arguments.small ? 4 : std::stoi(arguments.at(2, "1000"));
    const std::string home = work + "/home";
    const std::string ours = home + "/Library/Caches/ours";
    const std::string plain = home + "/Library/Caches/floor";
    const std::string plainTrash = home + "/.Trash-floor";
    const ProtectionEngine protection = bench::ReviewedFolders::protection(home);
    std::printf("load average   %s (before)\n", bench::loadAverage().c_str());
    std::vector<double> engineTimes;
    std::vector<double> floorTimes;
    for (int round = 0; round < rounds; ++round) {
        bench::ReviewedFolders::make(ours, count);
        bench::ReviewedFolders::make(plain, count);
        fs::create_directories(plainTrash);
        const auto plan =
            bench::ReviewedFolders::plan(ours, count, protection, DeletionMethod{DeletionMethod::MoveToTrash{}});
        ExecutionEngine engine(bench::ReviewedFolders::services(home, work));
        const ExecutionOptions options = bench::ReviewedFolders::options(home);
        const auto folders = entriesOf(plain);
        ExecutionReport report;
        int moved = 0;
        const auto runEngine = [&] {
            engineTimes.push_back(bench::secondsOf([&] {
                report = engine.execute(
                    plan, options, [](ExecutionEvent) {}, ExecutionEngine::EventTiming::afterEachBatch);
            }));
        };
        const auto runFloor = [&] {
            floorTimes.push_back(bench::secondsOf(
                [&] { moved = bench::TrashFloor::moveAll(folders, plainTrash, work + "/floor.jsonl"); }));
        };
        // Alternate which goes first, so neither always meets a warmer cache.
        if (round % 2 == 0) {
            runEngine();
            runFloor();
        } else {
            runFloor();
            runEngine();
        }
        const double perItem = 1e6 / count;
        std::printf(
            "round %d: engine %.0f µs an item (%lld of %d moved), floor %.0f µs an item (%d moved), ratio %.2f\n",
            round + 1, engineTimes.back() * perItem, static_cast<long long>(report.succeeded()), count,
            floorTimes.back() * perItem, moved, engineTimes.back() / floorTimes.back());
        std::fflush(stdout);
        for (const auto& left : {home + "/.Trash", plainTrash, ours, plain}) fs::remove_all(left);
        if (report.succeeded() != count || moved != count) {
            for (const auto& result : report.results) {
                if (std::holds_alternative<ItemOutcome::MovedToTrash>(result.outcome.value)) continue;
                std::fprintf(stderr, "first left: %s\n", json::Encoder::shared().text(result.outcome).c_str());
                break;
            }
            std::fprintf(stderr, "not every folder was moved\n");
            return 1;
        }
    }
    std::printf("load average   %s (after)\n", bench::loadAverage().c_str());
    std::printf(
        "median engine %.0f µs an item, floor %.0f µs an item; ratio %.2f (goal: at most 1.30; median of the "
        "pairs)\n",
        bench::median(engineTimes) * 1e6 / count, bench::median(floorTimes) * 1e6 / count,
        bench::medianRatio(engineTimes, floorTimes));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    return bench::guardedMain([&] {
        if (!arguments.small && arguments.at(0, "") == "floor") {
            const std::string work = arguments.at(1, "");
            if (work.empty()) throw std::runtime_error("usage: see the head of TrashFloorBenchmark.cpp");
            return floorOfNextSet(work);
        }
        return sideBySide(arguments);
    });
}
