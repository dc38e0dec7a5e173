// Lists a tar.xz archive with TarArchive::list and decodes it with `xz -dc > /dev/null` (the
// floor: the archive must be decoded either way), both from the page cache, interleaved, best of
// five each, and prints the wall time ratio (goal: at most 1.1).
//   bench-tar-listing [--small] [work folder]     (--small: 200 files)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"
#include "core/base/FileDescriptor.h"
#include "core/fs/TarArchive.h"

namespace {

// `count` files of 1 to 32 KiB of text-like bytes, 100 a folder, compressible as source is.
void makeTree(const std::string& root, int count) {
    std::mt19937_64 random(5);
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz      \n{}();=";
    std::string text;
    for (int index = 0; index < count; ++index) {
        const std::string folder = root + "/src/module" + std::to_string(index / 100);
        if (index % 100 == 0) std::filesystem::create_directories(folder);
        text.resize(1024 + random() % (31 * 1024));
        std::generate(text.begin(), text.end(), [&] { return letters[random() % (sizeof letters - 1)]; });
        const qm::FileDescriptor fd(
            ::open((folder + "/file" + std::to_string(index) + ".c").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (::write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            throw std::runtime_error("cannot write the tree");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qm;
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    return bench::guardedMain([&] {
        const bench::WorkFolder folder(arguments.workParent());
        const std::string& work = folder.path();
        const int count = arguments.small ? 200 : 20000;
        makeTree(work + "/tree", count);
        const std::string archive = work + "/tree.tar.xz";
        bench::run({"tar", "-C", work, "-cf", work + "/tree.tar", "tree"});
        bench::run({"xz", "-T1", "-6", work + "/tree.tar"});
        std::filesystem::remove_all(work + "/tree");

        const TarArchive::Limits limits;
        const auto listing = TarArchive::list(archive, limits, {});  // into the page cache, and checked
        if (!listing.isComplete() || listing.entries.size() < static_cast<std::size_t>(count)) {
            std::fprintf(stderr, "unexpected listing: %zu entries, %zu problems\n", listing.entries.size(),
                         listing.problems.size());
            return 1;
        }
        double ours = 1e9;
        double xz = 1e9;
        for (int round = 0; round < 5; ++round) {
            ours = std::min(ours, bench::secondsOf([&] { TarArchive::list(archive, limits, {}); }));
            xz = std::min(xz, bench::run({"sh", "-c", "exec xz -dc \"$0\" >/dev/null", archive}).seconds);
        }
        std::printf("archive                   %zu entries, %ju bytes compressed\n", listing.entries.size(),
                    static_cast<std::uintmax_t>(std::filesystem::file_size(archive)));
        std::printf("TarArchive::list          %.3f s\n", ours);
        std::printf("xz -dc > /dev/null        %.3f s\n", xz);
        std::printf("wall ratio vs xz -dc      %.2f (goal: at most 1.10)\n", ours / xz);
        return 0;
    });
}
