// Hashes a 1 GiB file with FileHasher::sha256, with `openssl dgst -sha256` and with the floor (the
// same 128 KiB reads into the same page-aligned buffer fed to the same digest, without any of the
// hasher's checks), each a whole process of its own, in turns (who goes first rotates), five
// rounds: once from the page cache, once from the disk (the file's pages dropped before every
// run). Prints the medians of wall and CPU time and the medians of the rounds' ratios (goal: wall
// at most 0.9 times openssl's), with the load average.
//   bench-file-hasher [--small] [work folder]     (--small: 16 MiB, one round)
//   bench-file-hasher hash FILE                   (one digest: the process timed)
//   bench-file-hasher plain FILE                  (one digest by the floor's loop)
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
#include "core/base/PageAlignedBuffer.h"
#include "core/base/Sha256.h"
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

// The floor the hasher is held against: open, read, digest, close, and nothing else.
std::string plainSha256(const std::string& file) {
    const qm::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen()) throw std::runtime_error("cannot open " + file);
    const qm::PageAlignedBuffer buffer = qm::FileHasher::makeReadBuffer();
    qm::Sha256 hasher;
    ssize_t count = 0;
    while ((count = ::read(fd.get(), buffer.data(), qm::FileHasher::readBufferSize)) > 0)
        hasher.update(buffer.data(), static_cast<std::size_t>(count));
    if (count < 0) throw std::runtime_error("cannot read " + file);
    return qm::Sha256::hex(hasher.finish());
}

// One of the commands timed in turns, with its times of every round.
struct Contender {
    const char* label;
    std::vector<std::string> command;
    std::vector<double> wall{}, cpu{};
};

void printRatio(const char* label, const Contender& ours, const Contender& theirs, const char* goal) {
    std::printf("  %-24s%.2f wall, %.2f CPU (medians of the rounds' ratios%s)\n", label,
                qm::bench::medianRatio(ours.wall, theirs.wall), qm::bench::medianRatio(ours.cpu, theirs.cpu), goal);
}

// Times the hasher, openssl and the floor in turns over `rounds` and prints the figures under `place`.
void compare(const char* place, const std::string& self, const std::string& file, int mebibytes, int rounds,
             bool fromDisk) {
    std::vector<Contender> contenders{
        {"FileHasher::sha256", {self, "hash", file}},
        {"openssl dgst -sha256", {"openssl", "dgst", "-sha256", "-out", "/dev/null", file}},
        {"floor (plain loop)", {self, "plain", file}},
    };
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < contenders.size(); ++turn) {
            Contender& contender = contenders[(static_cast<std::size_t>(round) + turn) % contenders.size()];
            if (fromDisk) dropFromCache(file);
            const qm::bench::ChildUsage usage = qm::bench::run(contender.command);
            contender.wall.push_back(usage.seconds);
            contender.cpu.push_back(usage.cpuSeconds);
        }
    }
    using qm::bench::median;
    std::printf("%s\n", place);
    for (const Contender& contender : contenders) {
        std::printf("  %-24s%.3f s wall (%.0f MiB/s), %.3f s CPU (medians)\n", contender.label, median(contender.wall),
                    mebibytes / median(contender.wall), median(contender.cpu));
    }
    printRatio("ratio vs openssl", contenders[0], contenders[1], "; goal: wall at most 0.9");
    printRatio("floor vs openssl", contenders[2], contenders[1], "");
    printRatio("ratio vs floor", contenders[0], contenders[2], "");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qm;
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    return bench::guardedMain([&] {
        if (arguments.at(0, "") == "hash") {
            return FileHasher::sha256(arguments.at(1, "")).size() == 64 ? 0 : 1;
        }
        if (arguments.at(0, "") == "plain") {
            return plainSha256(arguments.at(1, "")).size() == 64 ? 0 : 1;
        }
        const bench::WorkFolder folder(arguments.workParent());
        const int mebibytes = arguments.small ? 16 : 1024;
        const int rounds = arguments.small ? 1 : 5;
        const std::string file = folder.path() + "/data";
        writeRandomFile(file, mebibytes);
        const std::string self = "/proc/self/exe";
        std::printf("load average            %s (before)\n", bench::loadAverage().c_str());
        // Into the page cache; and a floor that hashed something else would prove nothing.
        if (FileHasher::sha256(file) != plainSha256(file)) throw std::runtime_error("the floor's digest differs");
        compare("from the page cache", self, file, mebibytes, rounds, false);
        compare("from the disk", self, file, mebibytes, rounds, true);
        std::printf("load average            %s (after)\n", bench::loadAverage().c_str());
        return 0;
    });
}
