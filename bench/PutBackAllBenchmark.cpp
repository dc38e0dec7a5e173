// Put Back All on the Put Back page, offscreen, on the production services over real files: the
// newest cleanup's 100 items put back with that cleanup alone on the page, and with 20 cleanups
// that each moved the same items to the same Trash paths (a person cleaning the same caches again
// and again, putting them back in between). Interleaved rounds, medians: the whole run from the
// click to the last answer (goal: with 20 cleanups at most 1.2 times the one-cleanup run) and the
// longest the GUI thread went without turning meanwhile (goal: under 50 ms).
//   bench-put-back-all [--small] [work folder] [rounds]   (--small: one round of each, 20 items, 5 cleanups)
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "GuiStall.h"
#include "WorkFolder.h"
#include "app/model/AppModel.h"
#include "app/model/AppServices.h"
#include "app/model/Localizer.h"
#include "app/ui/history/CleanupCard.h"
#include "app/ui/history/PutBackScreen.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/kit/Workspace.h"
#include "core/execution/AuditReportWriter.h"
#include "core/execution/SampleReports.h"
#include "core/fs/FileIdentityReading.h"
#include "core/settings/SettingsStore.h"

namespace {

using namespace qm;
namespace fs = std::filesystem;

class NoWorkspace final : public Workspace {
public:
    void open(const std::string&) override {}
    void reveal(const std::string&) override {}
};

struct Sizes {
    int items;
    int cleanups;
    int rounds;
};

// The items in the Trash of `home`, each once, with their identities there.
struct TrashedFiles {
    std::string home;
    std::vector<std::string> names;

    std::string original(const std::string& name) const { return home + "/Downloads/" + name; }
    std::string trashed(const std::string& name) const { return home + "/.Trash/" + name; }

    void make(int count) {
        fs::create_directories(home + "/Downloads");
        fs::create_directories(home + "/.Trash");
        for (int number = 0; number < count; ++number) {
            names.push_back("cache-" + std::to_string(number));
            bench::writeNewFile(trashed(names.back()), std::vector<unsigned char>(4096, 'q'));
        }
    }
    // What a put back moved out goes back into the Trash, the same files at the same paths.
    void trashAgain() const {
        for (const std::string& name : names) {
            if (fs::exists(original(name))) fs::rename(original(name), trashed(name));
        }
    }
};

// The reports of `cleanups` runs, an hour apart, each of which moved every item to its Trash path.
void writeReports(AppModel& model, const TrashedFiles& files, int cleanups) {
    const std::string folder = model.settingsStore()->reportsDirectory();
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int cleanup = 0; cleanup < cleanups; ++cleanup) {
        std::vector<SampleReports::Move> moves;
        for (const std::string& name : files.names) {
            moves.push_back(
                {name, files.original(name), files.trashed(name), lstatIdentity(files.trashed(name)), ByteCount{4096}});
        }
        const Timestamp when = Timestamp{std::chrono::seconds{1'790'000'000 + 3600 * cleanup}};
        AuditReportWriter{folder}.write(SampleReports::report(moves, when, ""));
    }
}

// Turns the event loop until `done`, for two minutes at most.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 120'000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

struct Round {
    double seconds = 0;
    double stallMs = 0;
};

// One Put Back All of the newest cleanup's items with `cleanups` cleanups on the page.
Round putBackAll(AppModel& model, PutBackScreen& screen, const TrashedFiles& files, int cleanups) {
    files.trashAgain();
    writeReports(model, files, cleanups);
    const auto expected = static_cast<std::size_t>(cleanups) * files.names.size();
    model.reloadPutBack();
    if (!waitFor([&] {
            return model.trashedItems().size() == expected &&
                   screen.cards().size() == static_cast<std::size_t>(cleanups) &&
                   screen.cards().front()->putBackAllButton() != nullptr &&
                   model.scanState() != ModelScanState::scanning;
        })) {
        throw std::runtime_error("the Put Back page did not show the cleanups");
    }
    QCoreApplication::processEvents();
    ThemedButton* button = screen.cards().front()->putBackAllButton();
    QElapsedTimer run;
    double seconds = 0;
    bool clicked = false;
    const double stall = bench::longestGuiGap(10, [&] {
        if (!clicked) {
            clicked = true;
            run.start();
            button->click();
            return true;
        }
        if (!model.puttingBack().empty()) return true;
        seconds = static_cast<double>(run.nsecsElapsed()) / 1e9;
        return false;
    });
    // The put back starts a scan: it ends before the next round.
    if (!waitFor([&] { return model.scanState() != ModelScanState::scanning; })) {
        throw std::runtime_error("the scan after the put back did not end");
    }
    return {seconds, stall};
}

}  // namespace

int main(int argc, char** argv) {
    return bench::offscreenMain(
        argc, argv, [](const bench::BenchmarkArguments& arguments, const bench::WorkFolder& folder) {
            const Sizes sizes = arguments.small ? Sizes{20, 5, 1} : Sizes{100, 20, std::stoi(arguments.at(1, "7"))};
            Localizer localizer({"en"}, std::map<std::string, StringTable>{}, std::nullopt);
            TrashedFiles files{folder.path() + "/home", {}};
            files.make(sizes.items);
            AppModel model(AppServices::production(std::nullopt, AppServices::Options{.home = files.home,
                                                                                      .currentUser = {},
                                                                                      .passwordPrompt = {},
                                                                                      .localizer = &localizer,
                                                                                      .log = nullptr}));
            NoWorkspace workspace;
            PutBackScreen screen(model, workspace);
            screen.resize(1100, 800);
            screen.show();

            std::vector<double> alone, many, stallAlone, stallMany;
            for (int round = 0; round < sizes.rounds; ++round) {
                const Round one = putBackAll(model, screen, files, 1);
                const Round all = putBackAll(model, screen, files, sizes.cleanups);
                alone.push_back(one.seconds);
                many.push_back(all.seconds);
                stallAlone.push_back(one.stallMs);
                stallMany.push_back(all.stallMs);
                std::printf("round %d: %d cleanup %.3f s (stall %.1f ms), %d cleanups %.3f s (stall %.1f ms)\n",
                            round + 1, 1, one.seconds, one.stallMs, sizes.cleanups, all.seconds, all.stallMs);
            }
            std::printf("items put back            %8d, of the newest cleanup\n", sizes.items);
            std::printf("run, 1 cleanup            %8.3f s (median)\n", bench::median(alone));
            std::printf("run, %2d cleanups          %8.3f s (median)\n", sizes.cleanups, bench::median(many));
            std::printf("ratio                     %8.2f (median of the rounds' ratios; goal: at most 1.2)\n",
                        bench::medianRatio(many, alone));
            std::printf("longest GUI stall, 1      %8.1f ms (median)\n", bench::median(stallAlone));
            std::printf("longest GUI stall, %2d     %8.1f ms (median; goal: under 50)\n", sizes.cleanups,
                        bench::median(stallMany));
            std::printf("load %s\n", bench::loadAverage().c_str());
            return 0;
        });
}
