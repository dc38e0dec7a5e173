// Times the app's start-up on the production services of a fresh home: once empty, once with a
// full hash cache file (200,000 entries) in its data folder, and then the wait until that cache,
// read on a worker, is ready; seven rounds each, each on a home of its own, and prints the
// medians. The helper is never contacted (a given home).
//   bench-app-startup [--small] [work folder]     (--small: two rounds, 2,000 entries)
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"
#include "app/model/AppModel.h"
#include "app/model/AppServices.h"
#include "app/model/AppStartup.h"
#include "app/model/Localizer.h"

namespace {

using namespace qm;

class DiscardingLogSink final : public LogSink {
public:
    void write(Level, const std::string&) override {}
};

// A cache file of `entries` distinct keys, written the way the cache writes itself.
void writeHashCache(const std::string& path, std::uint64_t entries) {
    HashCache cache(path, HashCache::Limits{.maxEntries = entries, .maxFileBytes = HashCache::Limits{}.maxFileBytes});
    FileIdentity identity;
    for (std::uint64_t inode = 1; inode <= entries; ++inode) {
        identity.inode = inode;
        identity.size = inode * 7;
        cache.store(std::string(64, "0123456789abcdef"[inode % 16]), identity);
    }
    cache.save();
}

struct StartupTimes {
    double startup = 0;
    double cacheReady = 0;  // from the start until the hash cache is loaded
};

// One start-up in a new home below `parent`; the cache file is copied in first.
StartupTimes startOnce(const std::string& parent, int round, const std::string& cacheFile, Localizer& localizer) {
    const std::string home = parent + "/home-" + std::to_string(round);
    const std::string dataFolder = home + "/Library/Application Support/Quillmoor";
    std::filesystem::create_directories(dataFolder);
    if (!cacheFile.empty()) std::filesystem::copy_file(cacheFile, dataFolder + "/duplicate-hashes.json");
    auto log = std::make_shared<DiscardingLogSink>();
    AppServices::Options options{
        .home = home,
        .currentUser = {},
        .passwordPrompt = {},
        .localizer = &localizer,
        .log = log,
    };
    AppStartup::Outcome outcome;
    StartupTimes times;
    times.cacheReady = bench::secondsOf([&] {
        times.startup = bench::secondsOf(
            [&] { outcome = AppStartup::make([&] { return AppServices::production(std::nullopt, options); }, *log); });
        const auto* model = std::get_if<std::unique_ptr<AppModel>>(&outcome);
        if (model == nullptr)
            throw std::runtime_error("start-up failed: " + std::get<AppStartup::Failure>(outcome).summary);
        if (!cacheFile.empty() && (*model)->hashCache().get()->count() == 0) {
            throw std::runtime_error("the cache file was not read");
        }
    });
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    return bench::guardedMain([&] {
        const bench::WorkFolder folder(arguments.workParent());
        const int rounds = arguments.small ? 2 : 7;
        const std::uint64_t entries = arguments.small ? 2000 : 200000;
        Localizer localizer({"en"}, std::map<std::string, StringTable>{}, std::nullopt);
        const std::string cacheFile = folder.path() + "/duplicate-hashes.json";
        writeHashCache(cacheFile, entries);

        std::vector<double> empty;
        std::vector<double> cached;
        std::vector<double> cacheReady;
        for (int round = 0; round < rounds; ++round) {
            empty.push_back(startOnce(folder.path() + "/empty", round, "", localizer).startup);
            const StartupTimes times = startOnce(folder.path() + "/cached", round, cacheFile, localizer);
            cached.push_back(times.startup);
            cacheReady.push_back(times.cacheReady);
        }
        std::printf("start-up, empty home                %.1f ms (median of %d)\n", bench::median(empty) * 1000,
                    rounds);
        std::printf("start-up, %llu-entry hash cache  %.1f ms (median of %d; file %.1f MiB)\n",
                    static_cast<unsigned long long>(entries), bench::median(cached) * 1000, rounds,
                    static_cast<double>(std::filesystem::file_size(cacheFile)) / (1 << 20));
        std::printf("  its hash cache ready after        %.1f ms (median, read on a worker)\n",
                    bench::median(cacheReady) * 1000);
        std::printf("load %s\n", bench::loadAverage().c_str());
        return 0;
    });
}
