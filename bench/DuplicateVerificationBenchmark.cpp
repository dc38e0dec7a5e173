// Verifies a tree of copies with DuplicateVerifier (each original against its copy) beside
// `jdupes -r` on the same tree, both from the page cache, in turns, five rounds: cold (an
// empty hash cache with its file, saved at the end as the provider does) and warm (the cache
// loaded from that file). Then fills a cache with its file to its 200,000-entry cap and prints
// the time per store at each quarter, which stays flat when saving is linear.
//   bench-duplicate-verification [--small] [work folder] [pairs]     (--small: 100 pairs, a 1,000-entry cap)

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"
#include "core/concurrency/ScanControl.h"
#include "core/duplicates/DuplicateVerifier.h"
#include "core/duplicates/HashCache.h"

namespace {

using namespace qm;

// `pairs` originals of 1 to 96 KiB with random bytes, each with one copy in a second folder.
std::vector<std::string> makeTree(const std::string& root, int pairs) {
    std::mt19937_64 random(11);
    std::vector<std::string> originals;
    for (int index = 0; index < pairs; ++index) {
        const std::string folder = "/d" + std::to_string(index / 500);
        if (index % 500 == 0) {
            std::filesystem::create_directories(root + "/originals" + folder);
            std::filesystem::create_directories(root + "/copies" + folder);
        }
        std::vector<unsigned char> bytes(1024 + random() % (95 * 1024));
        std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<unsigned char>(random()); });
        const std::string name = folder + "/file" + std::to_string(index);
        bench::writeNewFile(root + "/originals" + name, bytes);
        bench::writeNewFile(root + "/copies" + name, bytes);
        originals.push_back(name);
    }
    return originals;
}

FileIdentity identityNumber(std::uint64_t number) {
    FileIdentity identity;
    identity.device = 1;
    identity.inode = number;
    identity.size = 100;
    identity.modificationTime = 1700000000.5;
    return identity;
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    return bench::guardedMain([&] {
        const bench::WorkFolder folder(arguments.workParent());
        const std::string& work = folder.path();
        const int pairs = std::stoi(arguments.at(1, arguments.small ? "100" : "20000"));
        const std::string tree = work + "/tree";
        const auto originals = makeTree(tree, pairs);
        const std::string cacheFile = work + "/data/duplicate-hashes.json";

        const ScanControl control;
        auto verifyAll = [&](const std::shared_ptr<HashCache>& cache) {
            const DuplicateVerifier verifier(2, cache);
            for (const auto& name : originals) {
                const auto verdict = verifier.verify(tree + "/originals" + name, {tree + "/copies" + name}, control);
                if (!std::holds_alternative<DuplicateVerdict::VerifiedDuplicate>(verdict.value)) {
                    throw std::runtime_error("not verified: " + name);
                }
            }
            cache->save();
        };
        bench::run({"sh", "-c", "find \"$0\" -type f -exec cat {} + >/dev/null", tree});  // into the page cache

        std::vector<double> cold;
        std::vector<double> warm;
        std::vector<double> jdupes;
        for (int round = 0; round < (arguments.small ? 1 : 5); ++round) {
            std::filesystem::remove(cacheFile);
            cold.push_back(bench::secondsOf([&] { verifyAll(std::make_shared<HashCache>(cacheFile)); }));
            jdupes.push_back(bench::run({"sh", "-c", "exec jdupes -r -q \"$0\" >/dev/null", tree}).seconds);
            warm.push_back(bench::secondsOf([&] { verifyAll(std::make_shared<HashCache>(cacheFile)); }));
        }
        std::printf("tree                         %d pairs of copies\n", pairs);
        std::printf("DuplicateVerifier, cold      %.3f s (median)\n", bench::median(cold));
        std::printf("DuplicateVerifier, warm      %.3f s (median)\n", bench::median(warm));
        std::printf("jdupes -r                    %.3f s (median)\n", bench::median(jdupes));
        std::printf("cold ratio vs jdupes -r      %.2f (median of the pairs; goal: at most 1.20)\n",
                    bench::medianRatio(cold, jdupes));
        std::printf("warm ratio vs jdupes -r      %.2f (median of the pairs)\n", bench::medianRatio(warm, jdupes));

        std::filesystem::remove(cacheFile);
        HashCache::Limits limits;
        if (arguments.small) limits.maxEntries = 1000;
        const auto quarter = limits.maxEntries / 4;
        HashCache cache(cacheFile, limits);
        std::uint64_t stored = 0;
        for (int part = 1; part <= 4; ++part) {
            const double seconds = bench::secondsOf([&] {
                for (std::size_t count = 0; count < quarter; ++count, ++stored) {
                    char hash[65];
                    std::snprintf(hash, sizeof hash, "%064llx", static_cast<unsigned long long>(stored));
                    cache.store(hash, identityNumber(stored));
                }
            });
            std::printf("fill to %6ju entries        %.2f us per store\n", static_cast<std::uintmax_t>(stored),
                        seconds * 1e6 / static_cast<double>(quarter));
        }
        std::printf("final save                   %.3f s\n", bench::secondsOf([&] { cache.save(); }));
        return 0;
    });
}
