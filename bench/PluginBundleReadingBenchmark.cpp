// Reads 10,000 plug-in bundles (Info.plist, XML and binary alike, and the Mach-O headers of a
// universal program) with PluginBundleReader::readStructure, from the page cache: the best of
// three warm passes (goal: under one second).
//   bench-plugin-bundle-reading [--small] [work folder]     (--small: 20 bundles)
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "PluginBundles.h"
#include "WorkFolder.h"
#include "core/plugins/PluginBundleReader.h"

int main(int argc, char** argv) {
    using namespace qm;
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    return bench::guardedMain([&] {
        const bench::WorkFolder work(arguments.workParent());
        const int count = arguments.small ? 20 : 10'000;
        std::vector<std::string> bundles;
        for (int index = 0; index < count; ++index)
            bundles.push_back(bench::PluginBundles::write(work.path(), index, "vst3"));

        const auto readAll = [&] {
            for (const std::string& bundle : bundles) {
                if (!std::holds_alternative<PluginBundleStructure>(PluginBundleReader::readStructure(bundle))) {
                    throw std::runtime_error("not read: " + bundle);
                }
            }
        };
        readAll();  // into the page cache
        double best = 1e9;
        for (int round = 0; round < 3; ++round) best = std::min(best, bench::secondsOf(readAll));
        std::printf("bundles read            %d\n", count);
        std::printf("warm pass               %.3f s (%.1f µs a bundle)\n", best, best * 1e6 / count);
        std::printf("goal                    under 1 s for 10,000 bundles\n");
        return 0;
    });
}
