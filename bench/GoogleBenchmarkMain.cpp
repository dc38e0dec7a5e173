/*
 * Handles --small before Google Benchmark parses the arguments, because a leftover flag that the
 * library does not know ends the program with 1.
 */
#include "GoogleBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include "BenchmarkArguments.h"

namespace qm::bench {

int googleBenchmarkMain(int argc, char** argv, const std::function<void()>& makeSmall) {
    if (BenchmarkArguments::takeSmall(argc, argv)) makeSmall();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace qm::bench
