// The review table over 100,000 candidates in 15 groups, all open, offscreen: the heap the table
// holds per row beyond the model's results (goal: under 1 KiB), a sort by name and one by size
// (goal: under 0.5 s each), a repaint per page while paging from top to bottom (goal: median
// under 16 ms), and the longest the GUI thread went without turning while a scan streamed the
// candidates in batches (goal: under 50 ms).
//   bench-candidate-table [--small] [work folder]     (--small: 10,000 candidates)
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "GuiStall.h"
#include "WorkFolder.h"
#include "app/model/AppModel.h"
#include "app/model/AppServices.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/review/CandidateTable.h"
#include "app/ui/review/CandidateTableModel.h"
#include "core/scan/ProviderRegistry.h"
#include "support/qt/AppModelTestAccess.h"

namespace {

using namespace qm;

constexpr int groupCount = 15;

std::vector<Candidate> candidates(const std::vector<ProviderID>& sources, const std::string& home, int count) {
    std::vector<Candidate> made;
    made.reserve(count);
    for (int number = 0; number < count; ++number) {
        const std::string path = home + "/Library/Caches/site-" + std::to_string(number);
        CandidateFields fields;
        fields.providerID = sources[static_cast<std::size_t>(number) % sources.size()];
        fields.kind = {CandidateKind::Path{path}};
        fields.name = LocalizedMessage::verbatim("site-" + std::to_string((number * 7919) % count));
        fields.location = path;
        fields.itemClass = ItemClass::recreatable;
        fields.size.allocated = ByteCount{static_cast<std::uint64_t>((number * 104729) % 1000003) * 4096};
        fields.availableMethods = {{DeletionMethod::MoveToTrash{}}};
        fields.isRecommended = number % 3 == 0;
        made.emplace_back(std::move(fields));
    }
    return made;
}

std::vector<ProviderID> firstSources() {
    std::vector<ProviderID> sources;
    for (const ProviderDescriptor& descriptor : ProviderRegistry::allDescriptors()) {
        if (sources.size() < groupCount) sources.push_back(descriptor.id);
    }
    return sources;
}

double msOf(const std::function<void()>& work) { return bench::secondsOf(work) * 1000; }

// Paging from the top to the bottom, one synchronous repaint per page; the median in ms.
double pagingMedian(CandidateTable& table) {
    QScrollBar& bar = *table.verticalScrollBar();
    bar.setValue(0);
    std::vector<double> pages;
    while (true) {
        pages.push_back(msOf([&] { table.viewport()->repaint(); }));
        if (bar.value() >= bar.maximum()) break;
        bar.setValue(bar.value() + bar.pageStep());
    }
    return bench::median(pages);
}

// A scan that hands the model its candidates in batches every 10 ms; the longest gap between two
// ticks of a 5 ms timer on the GUI thread meanwhile, in ms.
double streamingStall(AppModel& model, const std::vector<Candidate>& all, const std::vector<ProviderID>& sources) {
    model.updateResults([&](ScanResults& results) {
        results = ScanResults{};
        results.running.insert(sources.begin(), sources.end());
    });
    testAccess(model).setScanState(ModelScanState::scanning);
    constexpr std::size_t batch = 1000;
    std::size_t sent = 0;
    const double longest = bench::longestGuiGap(10, [&] {
        const std::size_t end = std::min(all.size(), sent + batch);
        std::vector<CandidateID> found;
        found.reserve(end - sent);
        for (std::size_t n = sent; n < end; ++n) found.push_back(all[n].id);
        // As a scan's batch does: the model is told which candidates came.
        model.updateResults(
            [&](ScanResults& results) {
                for (std::size_t n = sent; n < end; ++n) results.candidates.emplace(all[n].id, all[n]);
            },
            std::move(found));
        sent = end;
        return sent < all.size();
    });
    testAccess(model).setScanState(ModelScanState::finished);
    return longest;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::offscreenMain(
        argc, argv, [](const bench::BenchmarkArguments& arguments, const bench::WorkFolder& folder) {
            const int count = arguments.small ? 10000 : 100000;
            Localizer localizer({"en"}, std::map<std::string, StringTable>{}, std::nullopt);
            const std::string home = folder.path() + "/home";
            AppModel model(AppServices::production(
                std::nullopt,
                AppServices::Options{
                    .home = home, .currentUser = {}, .passwordPrompt = {}, .localizer = &localizer, .log = nullptr}));
            const std::vector<ProviderID> sources = firstSources();
            const std::vector<Candidate> all = candidates(sources, home, count);
            model.updateResults([&](ScanResults& results) {
                for (const Candidate& candidate : all) results.candidates.emplace(candidate.id, candidate);
            });
            model.setExpansion({true, {}});

            const long heapBefore = static_cast<long>(mallinfo2().uordblks);
            auto table = std::make_unique<CandidateTable>(model);
            table->resize(1200, 800);
            table->show();
            QCoreApplication::processEvents();
            const double perRow = static_cast<double>(static_cast<long>(mallinfo2().uordblks) - heapBefore) / count;

            // The process's first name sort also loads the collator's data; the second is timed apart.
            const double byNameFirst = msOf([&] { table->header()->sectionClicked(CandidateTableModel::name); });
            const double byName = msOf([&] { table->header()->sectionClicked(CandidateTableModel::name); });
            const double bySize = msOf([&] { table->header()->sectionClicked(CandidateTableModel::size); });
            const double page = pagingMedian(*table);
            const double stall = streamingStall(model, all, sources);

            std::printf("candidates                %8d in %zu groups, all open\n", count, sources.size());
            std::printf("table heap per row        %8.0f bytes (goal: under 1024)\n", perRow);
            std::printf("sort by name, first       %8.1f ms (with the collator's first load)\n", byNameFirst);
            std::printf("sort by name, Z to A      %8.1f ms (goal: under 500)\n", byName);
            std::printf("sort by size              %8.1f ms (goal: under 500)\n", bySize);
            std::printf("repaint per page          %8.2f ms (median; goal: under 16)\n", page);
            std::printf("longest GUI stall, scan   %8.1f ms (goal: under 50)\n", stall);
            std::printf("load %s\n", bench::loadAverage().c_str());
            return 0;
        });
}
