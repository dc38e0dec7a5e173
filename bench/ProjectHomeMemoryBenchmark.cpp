// The memory the running app holds for each real finding: the app's model on its production
// services over a home of small npm projects (20,000, or 200 with --small; generated into a work
// folder, or HOME as given), a whole scan through the model as the app starts it, with the review
// table over every group open shown offscreen. Prints the findings, the process's resident memory and
// the heap in use before the scan (the table shown) and after it, and both per finding (goal: at
// most 1 KiB of resident memory per finding: the table, the sources' own copies and the
// candidates' out-of-line records included).
//   bench-project-home-memory [--small] [work folder] [HOME]
#include <malloc.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "GuiStall.h"
#include "WorkFolder.h"
#include "app/model/AppModel.h"
#include "app/model/AppServices.h"
#include "app/model/Localizer.h"
#include "app/ui/review/CandidateTable.h"

namespace {

using namespace qm;

// The process's resident memory, from /proc/self/status, in bytes.
long residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) * 1024;
    }
    throw std::runtime_error("no VmRSS in /proc/self/status");
}

long heapInUse() { return static_cast<long>(mallinfo2().uordblks); }

}  // namespace

int main(int argc, char** argv) {
    return bench::offscreenMain(
        argc, argv, [](const bench::BenchmarkArguments& arguments, const bench::WorkFolder& folder) {
            const int projects = arguments.small ? 200 : 20000;
            std::string home = arguments.at(1, "");
            const bool generated = home.empty();
            if (generated) {
                home = folder.path() + "/home";
                bench::run({QUILLMOOR_PYTHON, QUILLMOOR_MAKE_TREE, home, "--npm-projects", std::to_string(projects)});
            }
            Localizer localizer({"en"}, std::map<std::string, StringTable>{}, std::nullopt);
            AppModel model(AppServices::production(
                std::nullopt,
                AppServices::Options{
                    .home = home, .currentUser = {}, .passwordPrompt = {}, .localizer = &localizer, .log = nullptr}));
            // The window is up before the scan, as in the app: what it takes whatever it shows is
            // not the findings' memory.
            model.setExpansion({true, {}});
            auto table = std::make_unique<CandidateTable>(model);
            table->resize(1200, 800);
            table->show();
            QCoreApplication::processEvents();
            const long residentBefore = residentBytes();
            const long heapBefore = heapInUse();

            QEventLoop loop;
            QObject::connect(&model, &AppModel::scanStateChanged, &loop, [&] {
                if (model.scanState() == ModelScanState::finished) loop.quit();
            });
            const double seconds = bench::secondsOf([&] {
                model.startScan();
                loop.exec();
            });
            model.coordinator()->waitUntilFinished();
            QCoreApplication::processEvents();

            const auto findings = static_cast<long>(model.results().candidates.size());
            // A home given may hold any number of projects.
            if (generated && findings < projects) {
                throw std::runtime_error("the scan found " + std::to_string(findings) + " of " +
                                         std::to_string(projects) + " projects' findings");
            }
            const long resident = residentBytes() - residentBefore;
            const long heap = heapInUse() - heapBefore;
            std::printf("findings                  %8ld (scan %.2f s)\n", findings, seconds);
            std::printf("resident memory           %8.1f MiB before the scan, %.1f MiB after the table\n",
                        static_cast<double>(residentBefore) / (1 << 20),
                        static_cast<double>(residentBefore + resident) / (1 << 20));
            std::printf("resident per finding      %8ld bytes (goal: at most 1024)\n", resident / findings);
            std::printf("heap in use per finding   %8ld bytes\n", heap / findings);
            std::printf("load %s\n", bench::loadAverage().c_str());
            return 0;
        });
}
