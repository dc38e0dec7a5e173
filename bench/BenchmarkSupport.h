#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace qm::bench {

// What a finished child process took: wall time, CPU time (user and system) and peak memory.
struct ChildUsage {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKilobytes = 0;
};

// Runs a program with its arguments (no shell), waits for it, and throws when it fails. The
// child's peak memory starts from what this process holds when it starts it (a forked copy), so
// a caller that times memory keeps its own small.
ChildUsage run(const std::vector<std::string>& arguments);

// The middle value (the upper one of the two middle values of an even count); `values` is not empty.
double median(std::vector<double> values);

// The median of the ratios of the pairs, ours[i] / theirs[i], of two runs in turns of equal length.
double medianRatio(const std::vector<double>& ours, const std::vector<double>& theirs);

// Writes `bytes` to a new file at `path` (an existing one is an error); throws when it cannot.
void writeNewFile(const std::string& path, const std::vector<unsigned char>& bytes);

// The system's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
std::string loadAverage();

// Seconds taken by one call of `work`.
double secondsOf(const std::function<void()>& work);

// Runs a benchmark's body and gives its exit status; a failure it throws is printed and gives 1,
// after everything the body owned (its WorkFolder above all) was released on the way out.
int guardedMain(const std::function<int()>& body);

}  // namespace qm::bench
