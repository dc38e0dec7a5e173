// Hashes a 1 GiB file with FileHasher::sha256 and with `openssl dgst -sha256`, both from the
// page cache, in turns, five rounds, and prints the medians and the median of the pairs' ratios
// of wall time (goal: at most 0.8).
//   bench-file-hasher [--small] [work folder]     (--small: 16 MiB)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"
#include "core/base/FileDescriptor.h"
#include "core/duplicates/FileHasher.h"

int main(int argc, char** argv) {
    using namespace qm;
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    return bench::guardedMain([&] {
        const bench::WorkFolder folder(arguments.workParent());
        const int mebibytes = arguments.small ? 16 : 1024;
        const std::string file = folder.path() + "/data";
        {
            const FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
            std::vector<unsigned char> chunk(1 << 20);
            std::mt19937_64 random(7);
            for (int i = 0; i < mebibytes; ++i) {
                std::generate(chunk.begin(), chunk.end(), [&] { return static_cast<unsigned char>(random()); });
                if (::write(fd.get(), chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) {
                    std::perror("write");
                    return 1;
                }
            }
        }
        FileHasher::sha256(file);  // into the page cache

        std::vector<double> ours;
        std::vector<double> openssl;
        for (int round = 0; round < 5; ++round) {
            ours.push_back(bench::secondsOf([&] { FileHasher::sha256(file); }));
            openssl.push_back(bench::run({"openssl", "dgst", "-sha256", "-out", "/dev/null", file}).seconds);
        }
        const double oursMedian = bench::median(ours);
        const double opensslMedian = bench::median(openssl);
        std::printf("FileHasher::sha256      %.3f s (%.0f MiB/s, median)\n", oursMedian, mebibytes / oursMedian);
        std::printf("openssl dgst -sha256    %.3f s (%.0f MiB/s, median)\n", opensslMedian, mebibytes / opensslMedian);
        std::printf("wall ratio vs openssl   %.2f (median of the pairs; goal: at most 0.8)\n",
                    bench::medianRatio(ours, openssl));
        return 0;
    });
}
