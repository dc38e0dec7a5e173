// Hashes a 1 GiB file with FileHasher::sha256 and with `openssl dgst -sha256`, each a whole
// process of its own, in turns (who goes first alternates), five rounds: once from the page cache,
// once from the disk (the file's pages dropped before every run). Prints the medians of wall and
// CPU time and the medians of the pairs' ratios (goal: wall at most 0.9 times openssl's), with the
// load average.
//   bench-file-hasher [--small] [work folder]     (--small: 16 MiB, one round)
//   bench-file-hasher hash FILE                   (one digest: the process timed)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"
#include "core/base/FileDescriptor.h"
#include "core/duplicates/FileHasher.h"

namespace {

// Writes the file and flushes it, so that its pages can be dropped from the cache.
void writeRandomFile(const std::string& file, int mebibytes) {
    const qm::FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    std::vector<unsigned char> chunk(1 << 20);
    std::mt19937_64 random(7);
    for (int index = 0; index < mebibytes; ++index) {
        std::generate(chunk.begin(), chunk.end(), [&] { return static_cast<unsigned char>(random()); });
        if (::write(fd.get(), chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
            throw std::runtime_error("cannot write " + file);
    }
    if (::fsync(fd.get()) != 0) throw std::runtime_error("cannot flush " + file);
}

// Drops the file's pages from the page cache (they are clean), so the next read comes from the disk.
void dropFromCache(const std::string& file) {
    const qm::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen() || ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED) != 0)
        throw std::runtime_error("cannot drop " + file + " from the cache");
}

// Times both commands in turns over `rounds` and prints the figures under `place`.
void compare(const char* place, const std::string& self, const std::string& file, int mebibytes, int rounds,
             bool fromDisk) {
    std::vector<double> oursWall, oursCpu, opensslWall, opensslCpu;
    const auto timed = [&](const std::vector<std::string>& command, std::vector<double>& wall,
                           std::vector<double>& cpu) {
        if (fromDisk) dropFromCache(file);
        const qm::bench::ChildUsage usage = qm::bench::run(command);
        wall.push_back(usage.seconds);
        cpu.push_back(usage.cpuSeconds);
    };
    const std::vector<std::string> ours{self, "hash", file};
    const std::vector<std::string> openssl{"openssl", "dgst", "-sha256", "-out", "/dev/null", file};
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            timed(ours, oursWall, oursCpu);
            timed(openssl, opensslWall, opensslCpu);
        } else {
            timed(openssl, opensslWall, opensslCpu);
            timed(ours, oursWall, oursCpu);
        }
    }
    using qm::bench::median;
    using qm::bench::medianRatio;
    std::printf("%s\n", place);
    std::printf("  FileHasher::sha256      %.3f s wall (%.0f MiB/s), %.3f s CPU (medians)\n", median(oursWall),
                mebibytes / median(oursWall), median(oursCpu));
    std::printf("  openssl dgst -sha256    %.3f s wall (%.0f MiB/s), %.3f s CPU (medians)\n", median(opensslWall),
                mebibytes / median(opensslWall), median(opensslCpu));
    std::printf("  ratio vs openssl        %.2f wall, %.2f CPU (medians of the pairs; goal: wall at most 0.9)\n",
                medianRatio(oursWall, opensslWall), medianRatio(oursCpu, opensslCpu));
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qm;
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    return bench::guardedMain([&] {
        if (arguments.at(0, "") == "hash") {
            return FileHasher::sha256(arguments.at(1, "")).size() == 64 ? 0 : 1;
        }
        const bench::WorkFolder folder(arguments.workParent());
        const int mebibytes = arguments.small ? 16 : 1024;
        const int rounds = arguments.small ? 1 : 5;
        const std::string file = folder.path() + "/data";
        writeRandomFile(file, mebibytes);
        const std::string self = "/proc/self/exe";
        std::printf("load average            %s (before)\n", bench::loadAverage().c_str());
        FileHasher::sha256(file);  // into the page cache
        compare("from the page cache", self, file, mebibytes, rounds, false);
        compare("from the disk", self, file, mebibytes, rounds, true);
        std::printf("load average            %s (after)\n", bench::loadAverage().c_str());
        return 0;
    });
}
