// Measures a folder as bench-measure-folder does with 1, 2, 4 and 8 reading threads, beside a
// plain parallel walker with 4 threads (bench-plain-walk -j 4) and `du -s` of the same folder, each
// in a process of its own, from a warm cache, in turns, five rounds, on the processors this
// program may run on (pin it to choose them). Prints the medians of wall and CPU time for each,
// and the median ratios of the pairs: 4 threads against the plain walker (goal: at most 1.3) and
// against du -s (goal: at most 0.5), and each count against the one before it (goal: more threads
// never slower, at most 1.0 beyond noise). Fails when any count finds another digest, entry count
// or protected count than one thread does.
//   bench-parallel-walk [--small] [work folder] [tree]   (without a tree: a new one of 1,000,000
//                                                        file entries; --small: 2,000, one round)
#include <sched.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"

namespace {

constexpr std::array<int, 4> threadCounts{1, 2, 4, 8};

struct Timings {
    std::vector<double> wall;
    std::vector<double> cpu;

    void add(const qm::bench::ChildUsage& usage) {
        wall.push_back(usage.seconds);
        cpu.push_back(usage.cpuSeconds);
    }
};

// What a measurement found that every thread count must find alike.
std::string findings(const std::string& output) {
    std::ifstream printed(output);
    std::string kept;
    for (std::string line; std::getline(printed, line);) {
        if (line.starts_with("entries") || line.starts_with("manifest") || line.starts_with("protected") ||
            line.starts_with("gaps") || line.starts_with("digest"))
            kept += line + "\n";
    }
    return kept;
}

int processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

void printTimings(const char* name, const Timings& timings) {
    std::printf("%-22s %.3f s wall, %.3f s CPU\n", name, qm::bench::median(timings.wall),
                qm::bench::median(timings.cpu));
}

// The comparison the header describes, on the tree given or a new one.
int compareThreadCounts(const qm::bench::BenchmarkArguments& arguments) {
    using namespace qm;
    const bench::WorkFolder work(arguments.workParent());
    const std::string tree = bench::givenOrNewHomeTree(work, arguments.at(1, ""), QUILLMOOR_PYTHON, QUILLMOOR_MAKE_TREE,
                                                       arguments.small ? "2000" : "1000000");
    bench::run({"sh", "-c", "exec du -s \"$0\" >/dev/null", tree});  // warms the cache for all
    const std::string output = work.path() + "/found.txt";
    const auto measure = [&](int threads) {
        return bench::run({"sh", "-c", "exec \"$0\" measure \"$1\" \"$2\" >\"$3\"", QUILLMOOR_MEASURE_FOLDER, tree,
                           std::to_string(threads), output});
    };
    measure(1);
    const std::string expected = findings(output);
    std::printf("tree %s, %d processors\n%s", tree.c_str(), processors(), expected.c_str());

    const int rounds = arguments.small ? 1 : 5;
    std::array<Timings, threadCounts.size()> ours;
    Timings plain;
    Timings du;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t count = 0; count < threadCounts.size(); ++count) {
            ours[count].add(measure(threadCounts[count]));
            if (findings(output) != expected) {
                throw std::runtime_error(std::to_string(threadCounts[count]) + " threads found\n" + findings(output) +
                                         "instead of\n" + expected);
            }
        }
        plain.add(bench::run({"sh", "-c", "exec \"$0\" -j 4 \"$1\" >/dev/null", QUILLMOOR_PLAIN_WALK, tree}));
        du.add(bench::run({"sh", "-c", "exec du -s \"$0\" >/dev/null", tree}));
    }
    std::printf("\nwhole processes, medians of %d rounds in turns (load average %s):\n", rounds,
                bench::loadAverage().c_str());
    for (std::size_t count = 0; count < threadCounts.size(); ++count) {
        printTimings(("measure, " + std::to_string(threadCounts[count]) + " threads").c_str(), ours[count]);
    }
    printTimings("plain walk -j 4", plain);
    printTimings("du -s", du);
    const Timings& four = ours[2];
    std::printf("4 threads / plain -j 4  %.2f (goal: at most 1.30)\n", bench::medianRatio(four.wall, plain.wall));
    std::printf("4 threads / du -s       %.2f (goal: at most 0.50)\n", bench::medianRatio(four.wall, du.wall));
    for (std::size_t count = 1; count < threadCounts.size(); ++count) {
        std::printf("%d threads / %d          %.2f (goal: at most 1.00)\n", threadCounts[count],
                    threadCounts[count - 1], bench::medianRatio(ours[count].wall, ours[count - 1].wall));
    }
    std::printf("all counts found the same digest, entries and protected entries\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = qm::bench::BenchmarkArguments::parse(argc, argv);
    return qm::bench::guardedMain([&] { return compareThreadCounts(arguments); });
}
