// The Plugin Cleaner's scan (PluginInventoryService::scan) as the app runs it, with the system's
// process table, over a home whose VST3 folder holds plug-in bundles; prints the bundles found and
// the seconds the scan took (goal: 6,000 bundles under 5 s, the whole process):
//   bench-plugin-scan make HOME [BUNDLES]   (writes 6,000 bundles, or BUNDLES, into a new HOME)
//   bench-plugin-scan HOME                  (scans it)
//   bench-plugin-scan [--small]             (a new home of 6,000 bundles, or 20, in a work folder)
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "PluginBundles.h"
#include "WorkFolder.h"
#include "core/scan/PluginInventoryService.h"
#include "core/system/SystemProcessInspector.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace {

std::string vst3Folder(const std::string& home) { return home + "/Library/Audio/Plug-Ins/VST3"; }

void make(const std::string& home, int bundles) {
    std::filesystem::create_directories(vst3Folder(home));
    for (int index = 0; index < bundles; ++index) qm::bench::PluginBundles::write(vst3Folder(home), index, "vst3");
}

// Scans the home and prints what the scan found and took; fails when it found fewer bundles.
void scan(const std::string& home, std::int64_t expected) {
    qm::ScanContextFields fields = qm::testing::contextFields(home);
    fields.processes = std::make_shared<qm::SystemProcessInspector>();
    fields.now = [] { return std::chrono::system_clock::now(); };
    const qm::ScanContext context(std::move(fields));
    std::int64_t bundles = 0;
    const double seconds = qm::bench::secondsOf([&] {
        qm::PluginInventoryService::scan(context, [&](qm::PluginScanEvent event) {
            if (std::holds_alternative<qm::PluginScanEvent::Bundle>(event.value)) ++bundles;
        });
    });
    std::printf("bundles        %lld\n", static_cast<long long>(bundles));
    std::printf("plug-in scan   %.3f s (%.1f µs a bundle)\n", seconds, seconds * 1e6 / std::max<double>(1, bundles));
    std::printf("goal           6,000 bundles under 5 s, the whole process\n");
    if (bundles < expected) throw std::runtime_error("the scan found fewer bundles than the home holds");
}

}  // namespace

int main(int argc, char** argv) {
    return qm::bench::guardedMain([&] {
        const auto arguments = qm::bench::BenchmarkArguments::parse(argc, argv);
        if (arguments.at(0, "") == "make") {
            make(arguments.at(1, ""), std::stoi(arguments.at(2, "6000")));
            return 0;
        }
        if (!arguments.positional.empty()) {
            scan(arguments.at(0, "."), 0);
            return 0;
        }
        const qm::bench::WorkFolder work("/var/tmp");
        const int bundles = arguments.small ? 20 : 6000;
        make(work.path() + "/home", bundles);
        scan(work.path() + "/home", bundles);
        return 0;
    });
}
