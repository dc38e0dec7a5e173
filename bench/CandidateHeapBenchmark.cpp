// The memory a scan's findings take: typical cache-folder candidates (name, location, size,
// summary, two evidence items, consequence, recreatability, one method, an identity), made as a
// source makes them with the catalog's messages, first held in a list, as the model holds one
// candidate (its size plus the heap it owns), then merged into the scan's results as the app
// holds them (map, key and the source's seen set included). Prints the bytes per candidate and
// the heap of the whole merge (goal: at most 500 B per candidate, under 1 GiB for 1,000,000).
//   bench-candidate-heap [--small] [fields]
// --small: 10,000 candidates instead of 1,000,000; fields: first each field's size and the heap
// that it alone holds, to show where the bytes go.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchmarkArguments.h"
#include "BenchmarkSupport.h"
#include "core/catalog/L.h"
#include "core/model/Candidate.h"
#include "core/model/ScanEvent.h"
#include "core/scan/ScanResults.h"

namespace {

using namespace qm;

long heapInUse() { return static_cast<long>(mallinfo2().uordblks); }

Evidence ruleEvidence(const std::string& app) {
    return Evidence{L::core::browser::evidenceKnownCacheFolder(app),
                    std::nullopt,
                    {EvidenceSource::Rule{}},
                    Confidence::high,
                    RuleID("BR-PAGE")};
}

Evidence installationEvidence(const std::string& app) {
    return Evidence{L::core::browser::evidenceAppInstalled(app, "126.0.6478.127"),
                    LocalizedMessage::verbatim("/Applications/" + app + ".app"),
                    {EvidenceSource::Filesystem{}},
                    Confidence::high,
                    std::nullopt};
}

Candidate typicalCandidate(int number) {
    const std::string app = "Google Chrome";
    const std::string folder = "Cache-" + std::to_string(number);
    const std::string path = "/Users/alice/Library/Caches/Google/Chrome/Default/" + folder;
    SizeMeasurement size;
    size.logical = ByteCount{48'000'000 + static_cast<std::uint64_t>(number)};
    size.allocated = ByteCount{52'000'000 + static_cast<std::uint64_t>(number)};
    size.fileCount = 812;
    size.directoryCount = 4;
    size.basis = SizeBasis::measured;
    FileIdentity identity;
    identity.device = 16777220;
    identity.inode = 1'000'000 + static_cast<std::uint64_t>(number);
    identity.fileType = FileType::directory;
    identity.modificationTime = 1'760'000'000.25;
    identity.linkCount = 6;
    identity.uid = 501;
    identity.gid = 20;
    identity.mode = 0755;
    return Candidate(CandidateFields{
        .providerID = "browserCaches",
        .group = app,
        .kind = {CandidateKind::Path{path}},
        .name = LocalizedMessage::verbatim(folder),
        .location = path,
        .itemClass = ItemClass::recreatable,
        .size = size,
        .summary = L::core::browser::cacheSummary(app),
        .evidence = {ruleEvidence(app), installationEvidence(app)},
        .consequence = L::core::browser::cacheConsequence(app),
        .recreatability = {Recreatability::Automatic{L::core::browser::cacheRecreatabilityNextRun(app)}},
        .availableMethods = {{DeletionMethod::MoveToTrash{}}},
        .identity = identity,
        .isRecommended = true,
        .discoveredAt = Timestamp(std::chrono::seconds(1'766'000'000)),
    });
}

// Bytes per candidate of a list of them: the candidates' own size plus the heap they own.
double listBytesPerCandidate(int count) {
    std::vector<Candidate> list;
    list.reserve(static_cast<std::size_t>(count));
    const long before = heapInUse();
    for (int number = 0; number < count; ++number) list.push_back(typicalCandidate(number));
    return static_cast<double>(heapInUse() - before) / count + sizeof(Candidate);
}

// The heap a field holds for itself: what resetting it in every candidate of the list frees.
template <class Field>
void printField(std::vector<Candidate>& list, const char* name, Field& (*field)(Candidate&)) {
    const long before = heapInUse();
    for (auto& candidate : list) field(candidate) = Field{};
    std::printf("  %-20s %4zu B, heap %6.1f B\n", name, sizeof(Field),
                static_cast<double>(before - heapInUse()) / static_cast<double>(list.size()));
}

#define QM_PRINT_FIELD(list, member) \
    printField(                      \
        list, #member, +[](Candidate & candidate) -> auto& { return candidate.member; })
#define QM_PRINT_RARE_FIELD(member) \
    std::printf("  %-20s %4zu B, out of line\n", #member, sizeof(CandidateRareFields::member))

// Each field in turn; a text that several fields share counts with the last of them. The rarely
// set fields, unset here, only show their size in the block they share.
void printFields(int count) {
    std::vector<Candidate> list;
    for (int number = 0; number < count; ++number) list.push_back(typicalCandidate(number));
    QM_PRINT_FIELD(list, id);
    QM_PRINT_FIELD(list, providerID);
    QM_PRINT_FIELD(list, group);
    QM_PRINT_FIELD(list, kind);
    QM_PRINT_FIELD(list, name);
    QM_PRINT_FIELD(list, location);
    QM_PRINT_FIELD(list, itemClass);
    QM_PRINT_FIELD(list, isRecommended);
    QM_PRINT_FIELD(list, priority);
    QM_PRINT_FIELD(list, requiredPermission);
    QM_PRINT_FIELD(list, size);
    QM_PRINT_FIELD(list, summary);
    QM_PRINT_FIELD(list, evidence);
    QM_PRINT_FIELD(list, consequence);
    QM_PRINT_FIELD(list, recreatability);
    QM_PRINT_FIELD(list, availableMethods);
    QM_PRINT_FIELD(list, identity);
    QM_PRINT_FIELD(list, discoveredAt);
    QM_PRINT_RARE_FIELD(owner);
    QM_PRINT_RARE_FIELD(uncertainty);
    QM_PRINT_RARE_FIELD(restrictions);
    QM_PRINT_RARE_FIELD(protection);
    QM_PRINT_RARE_FIELD(duplicate);
    QM_PRINT_RARE_FIELD(inspection);
    QM_PRINT_RARE_FIELD(preconditions);
    QM_PRINT_RARE_FIELD(owners);
    QM_PRINT_RARE_FIELD(cleanupRule);
    QM_PRINT_RARE_FIELD(pluginBundle);
    QM_PRINT_RARE_FIELD(pluginSummary);
}

// The heap the scan's results hold after merging the candidates of one source, in bytes.
long mergedHeap(int count) {
    ScanResults results;
    const long before = heapInUse();
    const std::int64_t generation = results.beginScan();
    results.apply({ScanEvent::Started{"browserCaches"}}, generation);
    for (int number = 0; number < count; ++number) {
        results.apply({ScanEvent::Candidate{typicalCandidate(number)}}, generation);
    }
    const long held = heapInUse() - before;
    if (results.candidates.size() != static_cast<std::size_t>(count)) throw std::runtime_error("merge lost candidates");
    return held;
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = bench::BenchmarkArguments::parse(argc, argv);
    return bench::guardedMain([&] {
        const int count = arguments.small ? 10'000 : 1'000'000;
        if (arguments.at(0, "") == "fields") printFields(count);
        std::printf("sizeof(Candidate)             %8zu B\n", sizeof(Candidate));
        std::printf("one typical candidate         %8.0f B (its size and the heap it owns; goal: at most 500)\n",
                    listBytesPerCandidate(count));
        const long merged = mergedHeap(count);
        std::printf("merged, per candidate         %8.0f B (results map, key and seen set included)\n",
                    static_cast<double>(merged) / count);
        std::printf("merged, %7d candidates   %8.1f MiB (goal for 1,000,000: under 1024)\n", count,
                    static_cast<double>(merged) / (1 << 20));
        return 0;
    });
}
