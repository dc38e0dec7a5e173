// The engine's run of a plan as a process of its own, for timing whole processes from outside
// beside the standard tools on identical folders. First the sets are made, each of reviewed
// folders in the work folder's home with its plan, and as many sets for the peer; then each run
// takes the next set (the engine's, or the peer's by the plan's method: `rm -rf` of the set, or
// one `mv` of its folders into a Trash folder of the peer's):
//   bench-execution-driver prepare WORK SETS FOLDERS trash|permanent [SUBFOLDERS]
//   bench-execution-driver run WORK     (the engine: exits 1 unless every item went)
//   bench-execution-driver peer WORK    (becomes `rm -rf SET` or `mv SET/* TRASH`)
//   bench-execution-driver --small      (one set of 2 folders each way, in a new work folder)
// SUBFOLDERS (default 9) of 10 files of 200 bytes each make a folder. Timed in turns, run and
// peer compare the engine with every check on to the plain tool: both pay this program's start.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "ExecutionSets.h"
#include "ReviewedFolders.h"
#include "WorkFolder.h"
#include "core/execution/ExecutionEngine.h"
#include "core/model/Json.h"

namespace {

using namespace qm;
namespace fs = std::filesystem;

using namespace bench::ExecutionSets;

std::string trashMark(const std::string& work) { return work + "/to-trash"; }

void prepare(const std::string& work, int sets, int folders, bool toTrash, int subfolders) {
    fs::create_directories(plans(work));
    fs::create_directories(peerTrash(work));
    if (toTrash) std::ofstream(trashMark(work)) << "trash\n";
    const ProtectionEngine protection = bench::ReviewedFolders::protection(home(work));
    const DeletionMethod method =
        toTrash ? DeletionMethod{DeletionMethod::MoveToTrash{}} : DeletionMethod{DeletionMethod::PermanentDelete{}};
    for (int set = 0; set < sets; ++set) {
        const std::string name = std::to_string(set);
        // Named apart from other sets' folders: the engine's sets all go to one Trash, where the
        // same names again would cost it a search for a free name the peer's own folder never makes.
        const std::string stem = "cache" + name + "-";
        bench::ReviewedFolders::make(engineSets(work) + "/" + name, folders, subfolders, stem);
        bench::ReviewedFolders::make(peerSets(work) + "/" + name, folders, subfolders, stem);
        fs::create_directories(peerTrash(work) + "/" + name);
        const auto plan =
            bench::ReviewedFolders::plan(engineSets(work) + "/" + name, folders, protection, method, stem);
        std::ofstream file(plans(work) + "/" + name + ".json");
        if (!(file << json::Encoder::shared().text(plan) << std::flush))
            throw std::runtime_error("cannot write the plan");
    }
}

int runEngine(const std::string& work) {
    const auto set = nextSet(plans(work));
    if (!set) throw std::runtime_error("no set left: prepare more");
    const std::string planFile = plans(work) + "/" + *set + ".json";
    std::ostringstream text;
    text << std::ifstream(planFile).rdbuf();
    fs::remove(planFile);
    const auto plan = json::Decoder::iso8601().read<DeletionPlan>(text.str());
    bench::ReviewedFolders::keepRemovalRecords(work);
    ExecutionEngine engine(bench::ReviewedFolders::services(home(work), work));
    // Events passed on after each batch, as the app's run() does.
    const auto report = engine.execute(
        plan, bench::ReviewedFolders::options(home(work)), [](ExecutionEvent) {},
        ExecutionEngine::EventTiming::afterEachBatch);
    if (report.succeeded() == static_cast<std::int64_t>(plan.items.size())) return 0;
    for (const auto& result : report.results) {
        if (!std::holds_alternative<ItemOutcome::Skipped>(result.outcome.value) &&
            !std::holds_alternative<ItemOutcome::Failed>(result.outcome.value))
            continue;
        std::fprintf(stderr, "first left: %s\n", json::Encoder::shared().text(result.outcome).c_str());
        break;
    }
    std::fprintf(stderr, "the engine left %zu of %zu items\n",
                 plan.items.size() - static_cast<std::size_t>(report.succeeded()), plan.items.size());
    return 1;
}

// Becomes the peer's tool for the next set.
int runPeer(const std::string& work) {
    const auto set = nextSet(peerSets(work));
    if (!set) throw std::runtime_error("no peer set left: prepare more");
    const std::string folder = peerSets(work) + "/" + *set;
    std::vector<std::string> arguments{"rm", "-rf", folder};
    if (fs::exists(trashMark(work))) {
        // Out of the sets first, so the next run takes the next set though this one stays, empty.
        const std::string taken = peerTrash(work) + "/from-" + *set;
        fs::rename(folder, taken);
        arguments = {"mv"};
        for (const auto& entry : fs::directory_iterator(taken)) arguments.push_back(entry.path().string());
        arguments.push_back(peerTrash(work) + "/" + *set + "/");
    }
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::perror(argv[0]);
    return 127;
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    return bench::guardedMain([&] {
        if (arguments.small) {
            // One set each way, run by child processes as an outside timer would.
            const bench::WorkFolder folder("/var/tmp");
            const std::string self = fs::read_symlink("/proc/self/exe").string();
            for (const char* method : {"permanent", "trash"}) {
                const std::string work = folder.path() + "/" + method;
                prepare(work, 1, 2, std::string(method) == "trash", 2);
                bench::run({self, "run", work});
                bench::run({self, "peer", work});
                std::printf("%-10s engine and peer ran one set each\n", method);
            }
            return 0;
        }
        const std::string mode = arguments.at(0, "");
        const std::string work = arguments.at(1, "");
        if (work.empty()) throw std::runtime_error("usage: see the head of ExecutionDriver.cpp");
        if (mode == "prepare") {
            prepare(work, std::stoi(arguments.at(2, "6")), std::stoi(arguments.at(3, "1000")),
                    arguments.at(4, "permanent") == "trash", std::stoi(arguments.at(5, "9")));
            return 0;
        }
        if (mode == "run") return runEngine(work);
        if (mode == "peer") return runPeer(work);
        throw std::runtime_error("unknown mode " + mode);
    });
}
