// Hashes a 1 GiB file with FileHasher::sha256 and with `openssl dgst -sha256`, both from the
// page cache, best of three each, and prints the speed ratio (goal: at least 0.90).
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
#include "core/fs/FileHasher.h"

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

        double ours = 1e9;
        double openssl = 1e9;
        for (int round = 0; round < 3; ++round) {
            ours = std::min(ours, bench::secondsOf([&] { FileHasher::sha256(file); }));
            openssl = std::min(openssl, bench::secondsOf([&] { bench::run({"openssl", "dgst", "-sha256", "-out", "/dev/null", file}); }));
        }
        std::printf("FileHasher::sha256      %.3f s (%.0f MiB/s)\n", ours, mebibytes / ours);
        std::printf("openssl dgst -sha256    %.3f s (%.0f MiB/s)\n", openssl, mebibytes / openssl);
        std::printf("speed ratio vs openssl  %.2f (goal: at least 0.90)\n", openssl / ours);
        return 0;
    });
}
