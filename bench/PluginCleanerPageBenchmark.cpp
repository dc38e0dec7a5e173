// The Plugin Cleaner page over 10,000 plug-in bundles (made in code, spread over the four formats
// of the home's plug-in folders), offscreen: the page made and painted with the bundles there, all
// four formats opened (every bundle a row) and painted, and a search applied to the open formats
// and painted (goal: each under 200 ms in a Release build; seven rounds, medians); and the longest
// the GUI thread went without turning while a scan handed the model its bundles one event at a
// time, 20 every millisecond, with the formats open (goal: under 100 ms).
//   bench-plugin-cleaner-page [--small] [work folder]     (--small: one round of 1,000 bundles)
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "GuiStall.h"
#include "PluginCleanerBench.h"
#include "WorkFolder.h"
#include "app/model/AppModel.h"
#include "app/plugins/PluginCleanerModel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/plugins/PluginCleanerPage.h"

namespace {

using namespace qm;

const std::set<PluginFormat> allOpen{std::begin(bench::homePluginFormats), std::end(bench::homePluginFormats)};

double msOf(const std::function<void()>& work) { return bench::secondsOf(work) * 1000; }

// Lets the layout follow, then paints what the page shows.
void settleAndPaint(PluginCleanerPage& page) {
    QCoreApplication::processEvents();
    page.viewport()->repaint();
}

// The scan's bundles handed in as separate events, 20 every millisecond; the longest gap between
// two ticks of a 5 ms timer on the GUI thread meanwhile, in ms.
double streamingStall(PluginCleanerModel& cleaner, const std::vector<Candidate>& bundles) {
    constexpr std::size_t perTick = 20;
    std::size_t sent = 0;
    return bench::longestGuiGap(1, [&] {
        const std::size_t end = std::min(bundles.size(), sent + perTick);
        for (; sent < end; ++sent) {
            cleaner.handle(PluginScanEvent{PluginScanEvent::Bundle{bundles[sent]}}, cleaner.generation());
        }
        if (sent < bundles.size()) return true;
        cleaner.handle(PluginScanEvent{PluginScanEvent::Finished{}}, cleaner.generation());
        return false;
    });
}

}  // namespace

int main(int argc, char** argv) {
    return bench::offscreenMain(
        argc, argv, [](const bench::BenchmarkArguments& arguments, const bench::WorkFolder& folder) {
            const int rounds = arguments.small ? 1 : 7;
            const int count = arguments.small ? 1000 : 10000;
            bench::PluginCleanerBench setup(folder.path() + "/home");
            AppModel& model = *setup.model;
            const std::shared_ptr<PluginCleanerModel>& cleaner = setup.cleaner;
            std::vector<Candidate> bundles;
            for (int number = 0; number < count; ++number)
                bundles.push_back(bench::pluginBundle(setup.locations, number));

            // A scan streams in while the page shows every format open.
            double stall = 0;
            {
                PluginCleanerPage page(model, *cleaner);
                page.resize(1208, 836);
                page.show();
                cleaner->setExpanded(allOpen);
                stall = streamingStall(*cleaner, bundles);
                cleaner->setExpanded({});
            }

            std::vector<double> made;
            std::vector<double> opened;
            std::vector<double> searched;
            for (int round = 0; round < rounds; ++round) {
                cleaner->setSearch("");
                cleaner->setExpanded({});
                std::unique_ptr<PluginCleanerPage> page;
                made.push_back(msOf([&] {
                    page = std::make_unique<PluginCleanerPage>(model, *cleaner);
                    page->resize(1208, 836);
                    page->show();
                    settleAndPaint(*page);
                }));
                opened.push_back(msOf([&] {
                    cleaner->setExpanded(allOpen);
                    settleAndPaint(*page);
                }));
                searched.push_back(msOf([&] {
                    cleaner->setSearch("  synth 1 ");
                    settleAndPaint(*page);
                }));
            }
            std::printf("page made and painted, %6d bundles   %8.1f ms (median of %d; goal under 200)\n", count,
                        bench::median(made), rounds);
            std::printf("formats opened and painted, %6d rows %8.1f ms (median of %d; goal under 200)\n", count,
                        bench::median(opened), rounds);
            std::printf("search applied and painted             %8.1f ms (median of %d; goal under 200)\n",
                        bench::median(searched), rounds);
            std::printf("longest GUI stall while streaming      %8.1f ms (goal under 100)\n", stall);
            std::printf("load %s\n", bench::loadAverage().c_str());
            return 0;
        });
}
