// Removes a reviewed tree of 100,000 entries with its manifest, and `rm -rf` an identical tree,
// in one run, and prints the ratio of the two times (goal: at most 1.3).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchmarkSupport.h"
#include "ManifestRecorder.h"
#include "core/fs/FileIdentityReading.h"
#include "core/fs/SafeRemover.h"

int main(int argc, char** argv) {
    using namespace qm;
    const std::string work = bench::makeWorkFolder(argc > 1 ? argv[1] : "/var/tmp");
    const std::string ours = work + "/reviewed";
    const std::string theirs = work + "/rm";
    for (const auto& tree : {ours, theirs}) {
        bench::run({"python3", QUILLMOOR_MAKE_TREE, tree, "--files", "100000"});
    }
    const auto manifest = testing::recordManifest(ours);
    const auto identity = lstatIdentity(ours);
    ::sync();

    RemovalStats stats;
    const double safe = bench::secondsOf([&] { stats = SafeRemover::removePermanently(ours, identity, manifest, work); });
    const double rm = bench::secondsOf([&] { bench::run({"rm", "-rf", theirs}); });

    std::printf("manifest entries      %zu\n", manifest.size());
    std::printf("removed               %lld files, %lld folders; kept %lld (hard links that lost a name); gone %lld\n",
                static_cast<long long>(stats.filesRemoved), static_cast<long long>(stats.directoriesRemoved),
                static_cast<long long>(stats.keptUnreviewed), static_cast<long long>(stats.alreadyGone));
    std::printf("SafeRemover           %.3f s\n", safe);
    std::printf("rm -rf                %.3f s\n", rm);
    std::printf("ratio SafeRemover/rm  %.2f (goal: at most 1.30)\n", safe / rm);
    std::filesystem::remove_all(work);
    return 0;
}
