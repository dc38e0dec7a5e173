// Hashes a 1 GiB file with FileHasher::sha256 and with `openssl dgst -sha256`, both from the
// page cache, best of three each, and prints the speed ratio (goal: at least 0.90).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchmarkSupport.h"
#include "core/base/FileDescriptor.h"
#include "core/fs/FileHasher.h"

int main(int argc, char** argv) {
    using namespace qm;
    const std::string work = bench::makeWorkFolder(argc > 1 ? argv[1] : "/var/tmp");
    const std::string file = work + "/one-gib";
    {
        const FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        std::vector<unsigned char> chunk(1 << 20);
        std::mt19937_64 random(7);
        for (int i = 0; i < 1024; ++i) {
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
    std::printf("FileHasher::sha256      %.3f s (%.0f MiB/s)\n", ours, 1024 / ours);
    std::printf("openssl dgst -sha256    %.3f s (%.0f MiB/s)\n", openssl, 1024 / openssl);
    std::printf("speed ratio vs openssl  %.2f (goal: at least 0.90)\n", openssl / ours);
    std::filesystem::remove_all(work);
    return 0;
}
