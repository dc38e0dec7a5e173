// Lists a tar.xz and a tar.gz archive of the same text-like tree with TarArchive::list and decodes
// each with `xz -dc` and `gzip -dc` to /dev/null (the floor: an archive must be decoded either
// way), all from the page cache, each in a process of its own, interleaved, five rounds, and prints
// the medians and the median of the ratios of the pairs (goals: at most 1.1 times xz -dc; gzip kept
// at par) and how well the tree compressed. A tar.xz of a tree of repetitive logs, which compresses
// far better, is listed beside `xz -dc` too: the less the decoder has to do, the more the listing's
// own work shows; one of many small logs, where the work per entry shows most; and one of a few
// big logs, where it shows least.
//   bench-tar-listing [--small] [work folder]     (--small: 20 files a tree, one round)
//   bench-tar-listing make FOLDER                 (only writes the archives into FOLDER, kept)
//   bench-tar-listing list ARCHIVE                (one listing, its entries and digest printed)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"
#include "core/archive/TarArchive.h"
#include "core/base/FileDescriptor.h"

namespace {

// Source-like text: lines of words from a small vocabulary, so it compresses about as well as code.
std::string sourceText(std::mt19937_64& random, std::size_t size) {
    static constexpr std::array<const char*, 24> words{
        "int",    "return", "const",  "auto", "std::string", "value", "count", "index", "for", "if", "else", "while",
        "result", "name",   "buffer", "size", "(",           ")",     "{",     "}",     "=",   "+=", ";",    "->"};
    std::string text;
    text.reserve(size + 64);
    while (text.size() < size) {
        text.append(4 * (random() % 4), ' ');
        for (std::uint64_t word = 0, count = 3 + random() % 8; word < count; ++word) {
            text += words[random() % words.size()];
            text += ' ';
        }
        text += '\n';
    }
    text.resize(size);
    return text;
}

// Log-like text: one of a few lines, numbered, over and over.
std::string logText(std::mt19937_64& random, std::size_t size) {
    static constexpr std::array<const char*, 3> lines{"INFO request served in 12 ms\n", "DEBUG cache hit for key\n",
                                                      "INFO connection closed by peer\n"};
    std::string text;
    text.reserve(size + 64);
    for (std::uint64_t number = 0; text.size() < size; ++number) {
        text += std::to_string(number);
        text += ' ';
        text += lines[random() % 8 == 0 ? random() % lines.size() : 0];
    }
    text.resize(size);
    return text;
}

using TextMaker = std::string (*)(std::mt19937_64&, std::size_t);

// How many files a tree has, and their sizes: from `smallest` up to, not including, `largest`.
struct TreeShape {
    int files = 0;
    std::size_t smallest = 0;
    std::size_t largest = 0;
};

// The files of `shape` holding text made by `makeText`, 100 a folder.
void makeTree(const std::string& root, TreeShape shape, TextMaker makeText) {
    std::mt19937_64 random(5);
    for (int index = 0; index < shape.files; ++index) {
        const std::string folder = root + "/src/module" + std::to_string(index / 100);
        if (index % 100 == 0) std::filesystem::create_directories(folder);
        const std::string text = makeText(random, shape.smallest + random() % (shape.largest - shape.smallest));
        const qm::FileDescriptor fd(::open((folder + "/file" + std::to_string(index) + ".c").c_str(),
                                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (::write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            throw std::runtime_error("cannot write the tree");
        }
    }
}

// One listing of the archive in this process; prints its entries and digest.
int listOnce(const std::string& archive) {
    const auto listing = qm::TarArchive::list(archive, qm::TarArchive::Limits{}, {});
    std::printf("entries %zu\nproblems %zu\ndigest %s\n", listing.entries.size(), listing.problems.size(),
                listing.digest.c_str());
    return listing.isComplete() ? 0 : 1;
}

// Lists `archive` in a process of its own and decodes it with `decoder -dc`, in turns, and prints
// the medians and the median ratio of the pairs.
void compare(const std::string& self, const std::string& archive, const std::string& decoder, int rounds, int count,
             double goal) {
    const auto listing =
        qm::TarArchive::list(archive, qm::TarArchive::Limits{}, {});  // into the page cache, and checked
    if (!listing.isComplete() || listing.entries.size() < static_cast<std::size_t>(count)) {
        throw std::runtime_error("unexpected listing of " + archive + ": " + std::to_string(listing.entries.size()) +
                                 " entries, " + std::to_string(listing.problems.size()) + " problems");
    }
    std::vector<double> ours;
    std::vector<double> peer;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(qm::bench::run({"sh", "-c", "exec \"$0\" list \"$1\" >/dev/null", self, archive}).seconds);
        peer.push_back(qm::bench::run({"sh", "-c", "exec " + decoder + " -dc \"$0\" >/dev/null", archive}).seconds);
    }
    std::printf("%-28s %zu entries, %ju bytes\n", std::filesystem::path(archive).filename().c_str(),
                listing.entries.size(), static_cast<std::uintmax_t>(std::filesystem::file_size(archive)));
    std::printf("  listing (whole process)   %.3f s (median)\n", qm::bench::median(ours));
    std::printf("  %-25s %.3f s (median)\n", (decoder + " -dc > /dev/null").c_str(), qm::bench::median(peer));
    std::printf("  wall ratio vs %-11s %.2f (median of the pairs; goal: at most %.2f)\n", (decoder + " -dc").c_str(),
                qm::bench::medianRatio(ours, peer), goal);
}

// The archives the comparisons list, written into `work`.
struct Archives {
    std::string tree;  // tree.tar: .xz and .gz
    std::string logs;
    std::string smallLogs;
    std::string bigLogs;
};

Archives makeArchives(const std::string& work, bool small) {
    using namespace qm;
    const TreeShape wholeFiles{small ? 20 : 20000, 1024, 32 << 10};
    const TreeShape smallFiles{small ? 20 : 150000, 256, 1024};
    const std::size_t bigSize = small ? 64 << 10 : 24 << 20;
    const TreeShape bigFiles{small ? 2 : 4, bigSize, bigSize + 1};
    // The tar of a tree of `shape` made by `makeText`, and its size; the tree is removed.
    const auto archived = [&](const std::string& name, TreeShape shape, TextMaker makeText) {
        makeTree(work + "/" + name, shape, makeText);
        const std::string tar = work + "/" + name + ".tar";
        bench::run({"tar", "-C", work, "-cf", tar, name});
        std::filesystem::remove_all(work + "/" + name);
        return std::pair(tar, std::filesystem::file_size(tar));
    };
    const auto printCompression = [](const std::string& tar, std::uintmax_t tarBytes, const char* extension) {
        const auto compressed = std::filesystem::file_size(tar + "." + extension);
        std::printf("%-28s %.1f times smaller\n", std::filesystem::path(tar + "." + extension).filename().c_str(),
                    static_cast<double>(tarBytes) / static_cast<double>(compressed));
    };
    const auto [tar, tarBytes] = archived("tree", wholeFiles, sourceText);
    bench::run({"sh", "-c", "exec gzip -6 -c \"$0\" > \"$0.gz\"", tar});
    bench::run({"xz", "-T1", "-6", tar});
    const auto [logs, logsBytes] = archived("logs", wholeFiles, logText);
    bench::run({"xz", "-T1", "-6", logs});
    const auto [smallLogs, smallLogsBytes] = archived("small-logs", smallFiles, logText);
    bench::run({"xz", "-T1", "-6", smallLogs});
    const auto [bigLogs, bigLogsBytes] = archived("big-logs", bigFiles, logText);
    bench::run({"xz", "-T1", "-6", bigLogs});

    std::printf("trees                        %d files each, %ju bytes of tar (text-like), %ju (logs)\n",
                wholeFiles.files, static_cast<std::uintmax_t>(tarBytes), static_cast<std::uintmax_t>(logsBytes));
    std::printf("                             %d small files, %ju bytes of tar (logs)\n", smallFiles.files,
                static_cast<std::uintmax_t>(smallLogsBytes));
    std::printf("                             %d big files, %ju bytes of tar (logs)\n", bigFiles.files,
                static_cast<std::uintmax_t>(bigLogsBytes));
    printCompression(tar, tarBytes, "xz");
    printCompression(tar, tarBytes, "gz");
    printCompression(logs, logsBytes, "xz");
    printCompression(smallLogs, smallLogsBytes, "xz");
    printCompression(bigLogs, bigLogsBytes, "xz");
    return {tar, logs, smallLogs, bigLogs};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qm;
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    if (arguments.at(0, "") == "list") return listOnce(arguments.at(1, ""));
    return bench::guardedMain([&] {
        if (arguments.at(0, "") == "make") {
            makeArchives(arguments.at(1, "."), arguments.small);
            return 0;
        }
        const bench::WorkFolder folder(arguments.workParent());
        const int files = arguments.small ? 20 : 20000;
        const int smallFiles = arguments.small ? 20 : 150000;
        const int bigFiles = arguments.small ? 2 : 4;
        const int rounds = arguments.small ? 1 : 5;
        const Archives archives = makeArchives(folder.path(), arguments.small);
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        compare(self, archives.tree + ".xz", "xz", rounds, files, 1.1);
        compare(self, archives.logs + ".xz", "xz", rounds, files, 1.1);
        compare(self, archives.smallLogs + ".xz", "xz", rounds, smallFiles, 1.1);
        compare(self, archives.bigLogs + ".xz", "xz", rounds, bigFiles, 1.1);
        compare(self, archives.tree + ".gz", "gzip", rounds, files, 1.0);
        return 0;
    });
}
