// Measures one folder as a scan or a removal check does: the standard options, the protection
// verdicts of the music-production profile (with the folder as the home), the content digest and
// the manifest. Prints the entries counted, the seconds the measurement took and the peak memory
// of the process. measure-vs-du.sh runs it beside `du -s` on the same tree.
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "BenchmarkSupport.h"
#include "core/fs/DirectoryMeasurer.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/protection/ProtectionEngine.h"

int main(int argc, char** argv) {
    using namespace qm;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const ProtectionEngine engine(MusicProductionProfile::profile(folder), {}, folder);
    auto policy = std::make_shared<DescendantPolicy>(engine.descendantPolicy(folder, ContentRole::generic, {}));

    MeasurementResult result;
    const double seconds = bench::secondsOf([&] {
        result = DirectoryMeasurer().measure(folder, MeasureOptions::standard(), nullptr, std::move(policy), {}, true);
    });

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("entries        %lld\n", static_cast<long long>(result.inspection.entryCount));
    std::printf("manifest       %zu\n", result.manifest ? result.manifest->size() : 0);
    std::printf("protected      %lld\n", static_cast<long long>(result.matchedCount));
    std::printf("gaps           %zu\n", result.inspection.gaps.size());
    std::printf("seconds        %.3f\n", seconds);
    std::printf("peak memory    %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
