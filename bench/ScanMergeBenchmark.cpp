// Times how the app model merges a scan's candidates: a scripted source sends 10,000 and then
// 100,000 path candidates (made beforehand) and the model, on the production services of a fresh
// home, merges them in batches on the GUI thread until the scan's end. Five rounds each; prints
// the medians, their ratio (goal: at most 12 times, and under 2 s for 100,000) and the heap the
// merged results hold per 100,000 candidates.
//   bench-scan-merge [--small] [work folder]     (--small: one round of 1,000 and 10,000)
#include <malloc.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "WorkFolder.h"
#include "app/model/AppModel.h"
#include "app/model/AppServices.h"
#include "app/model/Localizer.h"

namespace {

using namespace qm;

// Sends its candidates, one event each, as fast as it can; they are handed over, as a source
// hands over what it built, so it serves one scan.
class ScriptedSource final : public CandidateProvider {
public:
    explicit ScriptedSource(std::vector<Candidate> candidates) : candidates_(std::move(candidates)) {}
    ProviderDescriptor descriptor() const override {
        return {"browserCaches", "Browser caches", "scripted", Permission::none, "globe"};
    }
    void scan(const ScanContext& context, const Emit& send) const override {
        for (Candidate& candidate : candidates_) {
            context.control->checkpoint();
            send({ScanEvent::Candidate{std::move(candidate)}});
        }
    }

private:
    mutable std::vector<Candidate> candidates_;
};

std::vector<Candidate> candidates(const std::string& home, int count) {
    std::vector<Candidate> made;
    made.reserve(count);
    for (int number = 0; number < count; ++number) {
        const std::string path = home + "/Library/Caches/site-" + std::to_string(number);
        CandidateFields fields;
        fields.providerID = "browserCaches";
        fields.group = "browserCaches";
        fields.kind = {CandidateKind::Path{path}};
        fields.name = LocalizedMessage::verbatim("site-" + std::to_string(number));
        fields.location = path;
        fields.itemClass = ItemClass::recreatable;
        fields.availableMethods = {{DeletionMethod::MoveToTrash{}}};
        made.emplace_back(std::move(fields));
    }
    return made;
}

struct Merge {
    double seconds = 0;
    long heapBytes = 0;  // held by the model's merged results at the end
};

// One scan of `count` candidates in a fresh home below `parent`.
Merge mergeOnce(const std::string& parent, int round, int count, Localizer& localizer) {
    const std::string home = parent + "/home-" + std::to_string(count) + "-" + std::to_string(round);
    Dependencies services = AppServices::production(
        std::nullopt,
        AppServices::Options{
            .home = home, .currentUser = {}, .passwordPrompt = {}, .localizer = &localizer, .log = nullptr});
    std::vector<std::shared_ptr<const CandidateProvider>> sources{
        std::make_shared<ScriptedSource>(candidates(home, count))};
    services.coordinator = std::make_shared<ScanCoordinator>(std::move(sources), 2);
    AppModel model(std::move(services));

    QEventLoop loop;
    QObject::connect(&model, &AppModel::scanStateChanged, &loop, [&] {
        if (model.scanState() == ModelScanState::finished) loop.quit();
    });
    const long heapBefore = static_cast<long>(mallinfo2().uordblks);
    Merge merge;
    merge.seconds = bench::secondsOf([&] {
        model.startScan();
        loop.exec();
    });
    model.coordinator()->waitUntilFinished();
    merge.heapBytes = static_cast<long>(mallinfo2().uordblks) - heapBefore;
    if (model.results().candidates.size() != static_cast<std::size_t>(count)) {
        throw std::runtime_error("the scan merged " + std::to_string(model.results().candidates.size()) + " of " +
                                 std::to_string(count));
    }
    return merge;
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    QCoreApplication application(argc, argv);
    return bench::guardedMain([&] {
        const bench::WorkFolder folder(arguments.workParent());
        const int rounds = arguments.small ? 1 : 5;
        const int few = arguments.small ? 1000 : 10000;
        const int many = few * 10;
        Localizer localizer({"en"}, std::map<std::string, StringTable>{}, std::nullopt);

        std::vector<double> fewSeconds;
        std::vector<double> manySeconds;
        std::vector<double> manyHeap;
        for (int round = 0; round < rounds; ++round) {
            fewSeconds.push_back(mergeOnce(folder.path(), round, few, localizer).seconds);
            const Merge merged = mergeOnce(folder.path(), round, many, localizer);
            manySeconds.push_back(merged.seconds);
            manyHeap.push_back(static_cast<double>(merged.heapBytes));
        }
        const double ratio = bench::median(manySeconds) / bench::median(fewSeconds);
        std::printf("merge %6d candidates   %8.1f ms (median of %d)\n", few, bench::median(fewSeconds) * 1000, rounds);
        std::printf("merge %6d candidates   %8.1f ms (median of %d)\n", many, bench::median(manySeconds) * 1000,
                    rounds);
        std::printf("ratio                     %8.2f (goal: at most 12)\n", ratio);
        std::printf("heap per 100,000          %8.1f MiB (median, the merged results)\n",
                    bench::median(manyHeap) * (100000.0 / many) / (1 << 20));
        std::printf("load %s\n", bench::loadAverage().c_str());
        return 0;
    });
}
