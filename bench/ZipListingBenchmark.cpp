// Lists a ZIP archive of 200,000 entries with ArchiveInspector::listZip and with `unzip -l`
// (which also reads only the central directory), both from the page cache, best of five each,
// and prints the speed ratio (goal: above 1, faster than unzip).
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchmarkSupport.h"
#include "core/fs/ZipDirectoryReader.h"
#include "support/ZipBuilder.h"

int main(int argc, char** argv) {
    using namespace qm;
    constexpr int entryCount = 200000;
    const std::string work = bench::makeWorkFolder(argc > 1 ? argv[1] : "/var/tmp");
    const std::string archive = work + "/entries.zip";
    {
        testing::ZipBuilder zip;
        for (int index = 0; index < entryCount; ++index) {
            zip.add("project/src/module" + std::to_string(index / 100) + "/file" + std::to_string(index) + ".txt",
                    std::to_string(index));
        }
        zip.end().zip64 = true;  // the plain end record counts only 65,535 entries
        zip.writeTo(archive);
    }
    const auto listing = ArchiveInspector::listZip(archive);  // into the page cache
    if (listing.entries.size() != entryCount || !listing.problems.empty()) {
        std::fprintf(stderr, "unexpected listing: %zu entries, %zu problems\n", listing.entries.size(),
                     listing.problems.size());
        return 1;
    }

    double ours = 1e9;
    double unzip = 1e9;
    for (int round = 0; round < 5; ++round) {
        ours = std::min(ours, bench::secondsOf([&] { ArchiveInspector::listZip(archive); }));
        unzip = std::min(unzip, bench::secondsOf([&] { bench::run({"sh", "-c", "unzip -l \"$0\" >/dev/null", archive}); }));
    }
    std::printf("archive                   %d entries, %ju bytes\n", entryCount,
                static_cast<std::uintmax_t>(std::filesystem::file_size(archive)));
    std::printf("ArchiveInspector::listZip %.3f s\n", ours);
    std::printf("unzip -l                  %.3f s\n", unzip);
    std::printf("speed ratio vs unzip -l   %.2f (goal: above 1)\n", unzip / ours);
    std::filesystem::remove_all(work);
    return 0;
}
