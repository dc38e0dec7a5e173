// Removes a reviewed tree of 100,000 entries with its manifest, and `rm -rf` an identical tree,
// in one run, and prints the ratio of the two times (goal: at most 1.3).
//   bench-safe-remover [--small] [work folder]     (--small: 100 entries)
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"
#include "core/fs/FileIdentityReading.h"
#include "core/removal/RemovalRecord.h"
#include "core/removal/SafeRemover.h"
#include "tests/core/removal/ManifestRecorder.h"

int main(int argc, char** argv) {
    using namespace qm;
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    return bench::guardedMain([&] {
        const bench::WorkFolder folder(arguments.workParent());
        const std::string& work = folder.path();
        const std::string files = arguments.small ? "100" : "100000";
        const std::string ours = work + "/reviewed";
        const std::string theirs = work + "/rm";
        // One generated tree and an exact copy (hard links, links and times kept): identical trees.
        bench::run({QUILLMOOR_PYTHON, QUILLMOOR_MAKE_TREE, ours, "--files", files});
        bench::run({"cp", "-a", ours, theirs});
        const auto manifest = testing::recordManifest(ours);
        // Removals keep their records as the engine has them kept.
        const std::string records = work + "/records";
        ::mkdir(records.c_str(), 0700);
        RemovalRecord::useFolder(records);
        const auto identity = lstatIdentity(ours);
        // A small run times nothing worth waiting for every other writer on the machine to flush.
        if (!arguments.small) ::sync();

        RemovalStats stats;
        const double safe =
            bench::secondsOf([&] { stats = SafeRemover::removePermanently(ours, identity, manifest, work); });
        const double rm = bench::secondsOf([&] { bench::run({"rm", "-rf", theirs}); });

        std::printf("manifest entries      %zu\n", manifest.size());
        std::printf(
            "removed               %lld files, %lld folders; kept %lld (hard links that lost a name); gone %lld\n",
            static_cast<long long>(stats.filesRemoved), static_cast<long long>(stats.directoriesRemoved),
            static_cast<long long>(stats.keptUnreviewed), static_cast<long long>(stats.alreadyGone));
        std::printf("SafeRemover           %.3f s\n", safe);
        std::printf("rm -rf                %.3f s\n", rm);
        std::printf("ratio SafeRemover/rm  %.2f (goal: at most 1.30)\n", safe / rm);
        return 0;
    });
}
