// Times DescendantPolicy::classify, the verdict a folder walk asks for every entry it lists, over
// a realistic mix of a million entries (10,000 with --small). Report the median of the
// repetitions' time per entry:
//   bench-protection --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "GoogleBenchmarkMain.h"
#include "WalkEntryMix.h"
#include "core/model/Exclusion.h"
#include "core/model/Uuid.h"
#include "core/protection/MusicProductionProfile.h"
#include "core/protection/ProtectionEngine.h"

namespace qm::bench {
namespace {

// Read when mix() first runs, so --small has to lower it before then; a later change would have no
// effect.
std::size_t mixSize = 1'000'000;

// The engine of a scan: the built-in profile and an Always keep list of a few entries.
ProtectionEngine scanEngine() {
    // The paths under Work take the form WalkEntryMix gives its tree folders, a kind number and a
    // round, as in Work/2-0. If that form changes there, these have to follow.
    std::vector<Exclusion> exclusions;
    for (const char* path : {"/Users/bench/Documents/Taxes", "/Users/bench/Work/2-0/Music/Logic",
                             "/Users/bench/Pictures/Family", "/Users/bench/Work/4-3/Sources"}) {
        exclusions.push_back(Exclusion{.id = Uuid::random(), .path = path, .note = std::nullopt, .createdAt = {}});
    }
    return ProtectionEngine(MusicProductionProfile::profile("/Users/bench"), exclusions, "/Users/bench");
}

// Built on the first call and then shared by the benchmarks. The engine is declared before the
// entries because their policies come from it, and as a static it also outlives them.
const WalkEntryMix& mix() {
    static const ProtectionEngine engine = scanEngine();
    static const WalkEntryMix entries(engine, mixSize);
    return entries;
}

void classifyAll(benchmark::State& state, const std::vector<const WalkEntry*>& entries) {
    std::size_t protectedOrReview = 0;
    for (auto _ : state) {
        for (const WalkEntry* entry : entries) {
            const EntryVerdict verdict =
                entry->policy->classify(entry->path, entry->name, entry->isDirectory, *entry->context);
            protectedOrReview += verdict.isOrdinary() ? 0 : 1;
            benchmark::DoNotOptimize(verdict);
        }
    }
    // The per_entry counter multiplies this by the iterations, divides by the measured time and
    // inverts the result: passes of 50 ms over 1,000,000 entries give 50 ns.
    const auto count = static_cast<double>(entries.size());
    state.counters["entries"] = count;
    // The sum runs over the iterations, so it is divided by their number: 3 iterations that find
    // 200 each give 600 / 3 = 200.
    state.counters["matched"] = static_cast<double>(protectedOrReview) / static_cast<double>(state.iterations());
    // Seconds per entry, shown in the time unit of the report.
    state.counters["per_entry"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// No kind means the whole mix. The pointers lead into the static mix, which doesn't change once
// built, so they stay valid.
std::vector<const WalkEntry*> entriesOf(std::optional<TreeKind> kind) {
    std::vector<const WalkEntry*> chosen;
    for (const WalkEntry& entry : mix().entries()) {
        if (!kind || entry.kind == *kind) chosen.push_back(&entry);
    }
    return chosen;
}

void BM_EntryVerdict_Mix(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the number
    // of iterations; the selection is then made once, outside the timed loop.
    static const auto entries = entriesOf(std::nullopt);
    classifyAll(state, entries);
}

template <TreeKind kind>
void BM_EntryVerdict_Kind(benchmark::State& state) {
    // Each instantiation has its own static, so the kinds don't share a selection.
    static const auto entries = entriesOf(kind);
    classifyAll(state, entries);
}

BENCHMARK(BM_EntryVerdict_Mix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryVerdict_Kind<TreeKind::dependencyTree>)
    ->Name("BM_EntryVerdict/dependencyTrees")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryVerdict_Kind<TreeKind::buildOutput>)
    ->Name("BM_EntryVerdict/buildOutput")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryVerdict_Kind<TreeKind::musicProject>)
    ->Name("BM_EntryVerdict/musicProjects")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryVerdict_Kind<TreeKind::pluginBundle>)
    ->Name("BM_EntryVerdict/pluginBundles")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryVerdict_Kind<TreeKind::sourceCode>)
    ->Name("BM_EntryVerdict/sourceCode")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryVerdict_Kind<TreeKind::documents>)->Name("BM_EntryVerdict/documents")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm::bench

int main(int argc, char** argv) {
    return qm::bench::googleBenchmarkMain(argc, argv, [] { qm::bench::mixSize = 10'000; });
}
