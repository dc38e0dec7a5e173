// Measures a folder as a scan or a removal check does (the standard options, the protection
// verdicts of the music-production profile with the folder as the home, the content digest and
// the manifest) beside `du -s` of the same folder, run at the walk's niceness: each in a process
// of its own, from a warm cache, in turns, five rounds, and prints the medians of wall time, CPU
// time (user and system) and peak memory of both, the median ratios of the pairs (goals: wall at
// most 1.0, CPU at most 1.2 times du's) and the peak memory per entry (goal: under 200 bytes),
// with the load average. This process measures nothing itself: a child counts the memory its
// parent holds when it starts as its own.
//   bench-measure-folder [--small] [work folder] [tree]   (without a tree: a new one of 1,000,000
//                                                          file entries; --small: 200, one round)
//   bench-measure-folder measure FOLDER [THREADS]          (one measurement, printed; THREADS:
//                                                          the walk's reading threads, otherwise
//                                                          chosen from the processors and disk)
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"
#include "core/measure/DirectoryMeasurer.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/protection/ProtectionEngine.h"

namespace {

// One measurement of the folder, with `threads` reading when given; prints what it found.
void measure(const std::string& folder, const std::string& threads) {
    using namespace qm;
    MeasureOptions options = MeasureOptions::standard();
    if (!threads.empty()) options.threads = std::stoll(threads);
    const ProtectionEngine engine(MusicProductionProfile::profile(folder), {}, folder);
    auto policy = std::make_shared<DescendantPolicy>(engine.descendantPolicy(folder, ContentRole::generic, {}));
    MeasurementResult result;
    const double seconds = bench::secondsOf(
        [&] { result = DirectoryMeasurer().measure(folder, options, nullptr, std::move(policy), {}, true); });
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("entries        %lld\n", static_cast<long long>(result.inspection.entryCount));
    std::printf("manifest       %zu\n", result.manifest ? result.manifest->size() : 0);
    std::printf("protected      %lld\n", static_cast<long long>(result.matchedCount));
    std::printf("gaps           %zu\n", result.inspection.gaps.size());
    std::printf("digest         %s\n", result.inspection.digest.str().c_str());
    std::printf("seconds        %.3f\n", seconds);
    std::printf("peak memory    %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
}

// Measures the folder once in a process of its own, prints what it found and gives its number
// of entries.
long long measureOnce(const std::string& self, const std::string& folder, const std::string& output) {
    qm::bench::run({"sh", "-c", "exec \"$0\" measure \"$1\" >\"$2\"", self, folder, output});
    std::ifstream printed(output);
    long long entries = 0;
    for (std::string line; std::getline(printed, line);) {
        std::printf("%s\n", line.c_str());
        std::sscanf(line.c_str(), "entries %lld", &entries);
    }
    return entries;
}

struct Figures {
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
    std::vector<double> peakKilobytes;

    void add(const qm::bench::ChildUsage& usage) {
        seconds.push_back(usage.seconds);
        cpuSeconds.push_back(usage.cpuSeconds);
        peakKilobytes.push_back(static_cast<double>(usage.peakKilobytes));
    }
};

}  // namespace

int main(int argc, char** argv) {
    using namespace qm;
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    if (arguments.at(0, "") == "measure") {
        measure(arguments.at(1, "."), arguments.at(2, ""));
        return 0;
    }
    return bench::guardedMain([&] {
        const bench::WorkFolder work(arguments.workParent());
        const std::string tree = bench::givenOrNewHomeTree(work, arguments.at(1, ""), QUILLMOOR_PYTHON,
                                                           QUILLMOOR_MAKE_TREE, arguments.small ? "200" : "1000000");
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        bench::run({"sh", "-c", "exec du -s \"$0\" >/dev/null", tree});  // warms the cache for both
        std::printf("once:\n");
        const long long entries = measureOnce(self, tree, work.path() + "/once.txt");

        const int rounds = arguments.small ? 1 : 5;
        Figures ours;
        Figures du;
        // du runs at the niceness the walk threads take (10), so a busy machine weighs both alike.
        for (int round = 0; round < rounds; ++round) {
            ours.add(bench::run({"sh", "-c", "exec \"$0\" measure \"$1\" >/dev/null", self, tree}));
            du.add(bench::run({"sh", "-c", "exec nice -n 10 du -s \"$0\" >/dev/null", tree}));
        }
        const double peakBytes = bench::median(ours.peakKilobytes) * 1024.0;
        std::printf("\nwhole processes, medians of %d rounds in turns (load average %s):\n", rounds,
                    bench::loadAverage().c_str());
        std::printf("measure        %.3f s wall, %.3f s CPU, peak %.1f MiB\n", bench::median(ours.seconds),
                    bench::median(ours.cpuSeconds), peakBytes / 1048576.0);
        std::printf("nice du -s     %.3f s wall, %.3f s CPU, peak %.1f MiB\n", bench::median(du.seconds),
                    bench::median(du.cpuSeconds), bench::median(du.peakKilobytes) / 1024.0);
        std::printf("wall ratio     %.2f (goal: at most 1.00)\n", bench::medianRatio(ours.seconds, du.seconds));
        std::printf("CPU ratio      %.2f (goal: at most 1.20)\n", bench::medianRatio(ours.cpuSeconds, du.cpuSeconds));
        std::printf("memory ratio   %.1f\n", bench::medianRatio(ours.peakKilobytes, du.peakKilobytes));
        std::printf("memory         %.0f bytes per entry (goal: under 200)\n",
                    peakBytes / static_cast<double>(std::max(entries, 1LL)));
        return 0;
    });
}
