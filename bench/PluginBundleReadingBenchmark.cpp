// Reads 10,000 plug-in bundles (Info.plist, XML and binary alike, and the Mach-O headers of a
// universal program) with PluginBundleReader::readStructure, from the page cache: the best of
// three warm passes (goal: under one second).
//   bench-plugin-bundle-reading [--small] [work folder]     (--small: 20 bundles)
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"
#include "core/plugins/PluginBundleReader.h"
#include "support/InfoPlist.h"
#include "support/MachOBuilder.h"

namespace {

void write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

void folder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + path);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qm;
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    return bench::guardedMain([&] {
        const bench::WorkFolder work(arguments.workParent());
        const int count = arguments.small ? 20 : 10'000;
        const std::string program = testing::universalOf({testing::cpuArm64, testing::cpuX86_64});
        std::vector<std::string> bundles;
        for (int index = 0; index < count; ++index) {
            const std::string name = "Synth" + std::to_string(index);
            const std::string bundle = work.path() + "/" + name + ".vst3";
            folder(bundle);
            folder(bundle + "/Contents");
            folder(bundle + "/Contents/MacOS");
            write(bundle + "/Contents/Info.plist", testing::infoPlist({{"CFBundleExecutable", name},
                                                                       {"CFBundleIdentifier", "com.example." + name},
                                                                       {"CFBundleName", name},
                                                                       {"CFBundleShortVersionString", "1.2.3"},
                                                                       {"CFBundleVersion", "123"},
                                                                       {"CFBundlePackageType", "BNDL"}},
                                                                      index % 3, index % 2 == 1));
            write(bundle + "/Contents/MacOS/" + name, program);
            bundles.push_back(bundle);
        }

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
