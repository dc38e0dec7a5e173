#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace qm::bench {

// Runs a program with its arguments (no shell), waits for it, and throws when it fails.
void run(const std::vector<std::string>& arguments);

// Seconds taken by one call of `work`.
double secondsOf(const std::function<void()>& work);

// A fresh folder for the benchmark's data under `parent`, removed by the caller.
std::string makeWorkFolder(const std::string& parent);

}  // namespace qm::bench
