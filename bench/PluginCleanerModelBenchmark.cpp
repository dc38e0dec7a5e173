// Times the Plugin Cleaner's views of 10,000 plug-in bundles (made in code, spread over the four
// formats of the home's plug-in folders): building every format's view (sorted list, counts,
// select-all mark) and the same with a search text applied. Seven rounds each; prints the medians
// (goal: each under 200 ms in a Release build).
//   bench-plugin-cleaner-model [--small] [work folder]     (--small: one round of 1,000 bundles)
#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "PluginCleanerBench.h"
#include "WorkFolder.h"
#include "app/model/AppModel.h"
#include "app/plugins/PluginCleanerModel.h"

namespace {

using namespace qm;

// Every format's view as the formats pane draws it.
std::size_t buildFormats(const PluginCleanerModel& cleaner) {
    std::size_t shown = 0;
    for (const PluginFormat format : bench::homePluginFormats) {
        shown += cleaner.visibleBundles(format).size();
        shown += static_cast<std::size_t>(cleaner.formatSummary(format).selectable);
        shown += cleaner.selectAllMark(format) ? 1 : 0;
    }
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    QCoreApplication application(argc, argv);
    return bench::guardedMain([&] {
        const bench::WorkFolder folder(arguments.workParent());
        const int rounds = arguments.small ? 1 : 7;
        const int count = arguments.small ? 1000 : 10000;
        bench::PluginCleanerBench setup(folder.path() + "/home");
        PluginCleanerModel* cleaner = setup.cleaner.get();
        const PluginLocations& locations = setup.locations;
        for (int number = 0; number < count; ++number) {
            cleaner->handle(PluginScanEvent{PluginScanEvent::Bundle{bench::pluginBundle(locations, number)}}, 0);
        }
        cleaner->handle(PluginScanEvent{PluginScanEvent::Finished{}}, 0);

        std::vector<double> built;
        std::vector<double> searched;
        std::size_t total = 0;
        for (int round = 0; round < rounds; ++round) {
            cleaner->setSearch("");
            built.push_back(bench::secondsOf([&] { total += buildFormats(*cleaner); }));
            cleaner->setSearch("  synth 1 ");
            searched.push_back(bench::secondsOf([&] { total += buildFormats(*cleaner); }));
        }
        std::printf("formats built, %6d bundles   %8.1f ms (median of %d; goal under 200)\n", count,
                    bench::median(built) * 1000, rounds);
        std::printf("search applied, %6d bundles  %8.1f ms (median of %d; goal under 200)\n", count,
                    bench::median(searched) * 1000, rounds);
        std::printf("(%zu rows and counts) load %s\n", total, bench::loadAverage().c_str());
        return 0;
    });
}
