#pragma once

#include <functional>

namespace qm::bench {

// The main of a Google Benchmark program that also takes --small (BenchmarkArguments): with it,
// `makeSmall` shrinks the program's data before any benchmark runs.
int googleBenchmarkMain(int argc, char** argv, const std::function<void()>& makeSmall);

}  // namespace qm::bench
