/*
 * Gives the benchmarks their timing, child processes, file writing and medians. A failed write or
 * child run throws, and guardedMain turns that into a message and exit status 1. Wall times use
 * the steady clock, so setting the system clock does not distort them.
 */
#include "BenchmarkSupport.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace qm::bench {

void writeNewFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    // "x": fails when the file exists, like O_EXCL.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wbx"), &std::fclose);
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        throw std::runtime_error("cannot write " + path);
    }
}

ChildUsage run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    // fork, not posix_spawn: a child started by vfork shares this process's memory until it
    // executes its program, and the kernel then takes this process's peak for the child's own.
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("cannot start " + arguments[0]);
    // The child leaves by execvp or, if that fails, by _exit, which does not flush stdio buffers
    // copied from the parent. Status 127 then makes the parent throw.
    if (pid == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this child alone; one killed by a signal fails WIFEXITED and
    // throws too.
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(arguments[0] + " failed");
    }
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return ChildUsage{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                      seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Seven values give index 3, two give index 1, the larger. Sorting works on a copy, so the
    // caller's rounds keep their order for medianRatio.
    return values[values.size() / 2];
}

double medianRatio(const std::vector<double>& ours, const std::vector<double>& theirs) {
    std::vector<double> ratios;
    // `theirs` needs at least as many values as `ours`: {2, 9} against {1, 3} gives ratios 2 and
    // 3, median 3.
    for (std::size_t index = 0; index < ours.size(); ++index) ratios.push_back(ours[index] / theirs[index]);
    return median(std::move(ratios));
}

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    // An unreadable file leaves the strings empty and throws nothing.
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int guardedMain(const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
}

}  // namespace qm::bench
