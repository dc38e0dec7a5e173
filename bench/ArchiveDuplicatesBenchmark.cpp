// Runs the archive-duplicate source over a home whose archive folder and destination hold groups
// of identical copies (2 GB in all by default), beside `jdupes -r` on the same tree, all from the
// page cache, in turns, three rounds (medians): first with an empty hash cache (cold), then with the
// cache that run saved (warm), whose run must read no file: the bytes this process read during
// it are printed too.
//   bench-archive-duplicates [--small] [work folder] [megabytes]     (--small: 10 MB)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"
#include "core/duplicates/HashCache.h"
#include "core/providers/duplicates/ArchiveDuplicateProvider.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace {

using namespace qm;

// Groups of one archive file and one or two copies of it in the destination, files of 64 KiB to
// 8 MiB of random bytes, until about `megabytes` are written. Returns the number of groups.
int makeHome(const std::string& home, std::uint64_t megabytes) {
    std::mt19937_64 random(27);
    const std::string archive = home + "/Photos (Archive)";
    const std::string destination = home + "/Backup";
    std::uint64_t written = 0;
    int groups = 0;
    for (; written < megabytes << 20; ++groups) {
        const std::string folder = "/d" + std::to_string(groups / 100);
        std::filesystem::create_directories(archive + folder);
        std::filesystem::create_directories(destination + folder);
        std::vector<unsigned char> bytes((64 << 10) + random() % ((8 << 20) - (64 << 10)));
        std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<unsigned char>(random()); });
        const std::string name = folder + "/file" + std::to_string(groups);
        bench::writeNewFile(archive + name, bytes);
        bench::writeNewFile(destination + name, bytes);
        written += 2 * bytes.size();
        if (groups % 4 == 0) {
            bench::writeNewFile(destination + name + ".copy", bytes);
            written += bytes.size();
        }
    }
    return groups;
}

// A scan of the home with verification on and "~/Backup" as the one destination, no protection
// rules, and the hash cache given.
ScanContext contextFor(const std::string& home, std::shared_ptr<HashCache> cache) {
    ScanScope scope;
    scope.verifyDuplicates = true;
    scope.archiveDestinationRoots = {"~/Backup"};
    ScanContextFields fields = qm::testing::contextFields(home, scope);
    fields.protection = ProtectionEngine(ProtectionProfile{}, {}, home);
    fields.hashCache = std::move(cache);
    return ScanContext(std::move(fields));
}

// The bytes this process has read so far through read calls ("rchar" of /proc/self/io).
std::uint64_t bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    throw std::runtime_error("no rchar in /proc/self/io");
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    return bench::guardedMain([&] {
        const bench::WorkFolder folder(arguments.workParent());
        const std::string home = folder.path() + "/home";
        const std::uint64_t megabytes = std::stoull(arguments.at(1, arguments.small ? "10" : "2048"));
        const int groups = makeHome(home, megabytes);
        const std::string cacheFile = folder.path() + "/data/duplicate-hashes.json";

        std::int64_t offered = 0;
        auto scanWith = [&](const std::shared_ptr<HashCache>& cache) {
            offered = 0;
            ArchiveDuplicateProvider().scan(contextFor(home, cache), [&](ScanEvent event) {
                if (const auto* row = std::get_if<ScanEvent::Candidate>(&event.value)) {
                    if (row->candidate.isSelectable()) ++offered;
                }
            });
            if (offered != groups) throw std::runtime_error("offered " + std::to_string(offered) + " files");
        };
        bench::run({"sh", "-c", "find \"$0\" -type f -exec cat {} + >/dev/null", home});  // into the page cache

        std::vector<double> cold;
        std::vector<double> warm;
        std::vector<double> jdupes;
        std::uint64_t warmBytes = 0;
        for (int round = 0; round < (arguments.small ? 1 : 3); ++round) {
            std::filesystem::remove(cacheFile);
            cold.push_back(bench::secondsOf([&] { scanWith(std::make_shared<HashCache>(cacheFile)); }));
            jdupes.push_back(bench::run({"sh", "-c", "exec jdupes -r -q \"$0\" >/dev/null", home}).seconds);
            const auto loaded = std::make_shared<HashCache>(cacheFile);
            // Reading the counter is itself a read: the count of one such read is taken off.
            const std::uint64_t probe = bytesRead();
            const std::uint64_t before = bytesRead();
            warm.push_back(bench::secondsOf([&] { scanWith(loaded); }));
            warmBytes = std::max(warmBytes, bytesRead() - before - (before - probe));
        }
        std::printf("tree                          %d groups of copies, %ju MB\n", groups,
                    static_cast<std::uintmax_t>(megabytes));
        std::printf("archive duplicates, cold      %.3f s (median)\n", bench::median(cold));
        std::printf("archive duplicates, warm      %.3f s (median)\n", bench::median(warm));
        std::printf("jdupes -r                     %.3f s (median)\n", bench::median(jdupes));
        std::printf("cold ratio vs jdupes -r       %.2f (median of the pairs; goal: at most 2.00)\n",
                    bench::medianRatio(cold, jdupes));
        std::printf("warm runs read at most        %ju bytes (goal: none of the files)\n",
                    static_cast<std::uintmax_t>(warmBytes));
        return 0;
    });
}
