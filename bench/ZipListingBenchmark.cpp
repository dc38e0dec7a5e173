// Lists a ZIP archive of 200,000 entries with ArchiveInspector::listZip and with `unzip -l`
// (which also reads only the central directory), each in a process of its own, both from the
// page cache, interleaved, best of five each, and prints the wall time ratio (goal: at most
// 0.5) and the peak memory of both (goal: the listing under 40 MiB).
//   bench-zip-listing [--small] [work folder]     (--small: 200 entries, one run each)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"
#include "core/archive/ZipDirectoryReader.h"
#include "support/ZipBuilder.h"

namespace {

// The child's part: one listing of `entryCount` entries, checked.
int listOnce(const std::string& archive, int entryCount) {
    const auto listing = qm::ArchiveInspector::listZip(archive);
    if (listing.entries.size() != static_cast<std::size_t>(entryCount) || !listing.problems.empty()) {
        std::fprintf(stderr, "unexpected listing: %zu entries, %zu problems\n", listing.entries.size(),
                     listing.problems.size());
        return 1;
    }
    return 0;
}

// The child's part before any listing: writes the archive of `entryCount` entries.
int makeArchive(const std::string& archive, int entryCount) {
    qm::testing::ZipBuilder zip;
    for (int index = 0; index < entryCount; ++index) {
        zip.add("project/src/module" + std::to_string(index / 100) + "/file" + std::to_string(index) + ".txt",
                std::to_string(index));
    }
    zip.end().zip64 = true;  // the plain end record counts only 65,535 entries
    zip.writeTo(archive);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qm;
    if (argc == 4 && std::strcmp(argv[1], "--list") == 0) return listOnce(argv[2], std::stoi(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0) return makeArchive(argv[2], std::stoi(argv[3]));
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    return bench::guardedMain([&] {
        const bench::WorkFolder folder(arguments.workParent());
        const std::string& work = folder.path();
        const int entryCount = arguments.small ? 200 : 200000;
        const std::string archive = work + "/entries.zip";
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        // Made in a child: a forked child starts with this process's resident memory as its peak,
        // so this process stays small for the children it measures.
        bench::run({self, "--make", archive, std::to_string(entryCount)});
        bench::run({self, "--list", archive, std::to_string(entryCount)});  // into the page cache, and checked

        bench::ChildUsage ours{1e9, 1e9, 0};
        bench::ChildUsage unzip{1e9, 1e9, 0};
        for (int round = 0; round < (arguments.small ? 1 : 5); ++round) {
            const auto listed = bench::run({self, "--list", archive, std::to_string(entryCount)});
            const auto peer = bench::run({"sh", "-c", "exec unzip -l \"$0\" >/dev/null", archive});
            ours.seconds = std::min(ours.seconds, listed.seconds);
            unzip.seconds = std::min(unzip.seconds, peer.seconds);
            ours.peakKilobytes = std::max(ours.peakKilobytes, listed.peakKilobytes);
            unzip.peakKilobytes = std::max(unzip.peakKilobytes, peer.peakKilobytes);
        }
        std::printf("archive                   %d entries, %ju bytes\n", entryCount,
                    static_cast<std::uintmax_t>(std::filesystem::file_size(archive)));
        std::printf("ArchiveInspector::listZip %.3f s, peak %.1f MiB (whole process)\n", ours.seconds,
                    ours.peakKilobytes / 1024.0);
        std::printf("unzip -l                  %.3f s, peak %.1f MiB\n", unzip.seconds, unzip.peakKilobytes / 1024.0);
        std::printf("wall ratio vs unzip -l    %.2f (goal: at most 0.50)\n", ours.seconds / unzip.seconds);
        std::printf("peak memory               %.1f MiB (goal: under 40 MiB)\n", ours.peakKilobytes / 1024.0);
        return 0;
    });
}
