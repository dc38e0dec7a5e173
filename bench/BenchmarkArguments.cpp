/*
 * Splits a benchmark's command line into the `--small` flag, accepted at any position, and the
 * remaining arguments in their given order.
 */
#include "BenchmarkArguments.h"

#include <string_view>

namespace qm::bench {

BenchmarkArguments BenchmarkArguments::parse(int argc, char** argv) {
    BenchmarkArguments arguments;
    for (int index = 1; index < argc; ++index) {
        if (std::string_view(argv[index]) == "--small") {
            arguments.small = true;
        } else {
            arguments.positional.emplace_back(argv[index]);
        }
    }
    return arguments;
}

bool BenchmarkArguments::takeSmall(int& argc, char** argv) {
    bool small = false;
    int kept = 1;
    for (int index = 1; index < argc; ++index) {
        if (std::string_view(argv[index]) == "--small") {
            small = true;
        } else {
            // Kept arguments move down over removed ones, from index 1 so the program name stays:
            // {prog, --small, x} becomes {prog, x} with argc 2.
            argv[kept++] = argv[index];
        }
    }
    argc = kept;
    return small;
}

std::string BenchmarkArguments::at(std::size_t index, const std::string& fallback) const {
    return index < positional.size() ? positional[index] : fallback;
}

}  // namespace qm::bench
