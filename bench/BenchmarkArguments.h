#pragma once

#include <string>
#include <vector>

namespace qm::bench {

// What every benchmark program takes: `--small`, for one quick run on a small size (the smoke
// run that keeps the benchmarks from rotting), then its own positional arguments.
struct BenchmarkArguments {
    bool small = false;
    std::vector<std::string> positional;

    static BenchmarkArguments parse(int argc, char** argv);
    // For a program whose other arguments belong to Google Benchmark: whether `--small` was
    // given, taking it out of the arguments.
    static bool takeSmall(int& argc, char** argv);

    // The positional argument at `index`, or `fallback` when there are fewer.
    std::string at(std::size_t index, const std::string& fallback) const;
    // The work folders' parent: the first positional argument, /var/tmp by default.
    std::string workParent() const { return at(0, "/var/tmp"); }
};

}  // namespace qm::bench
