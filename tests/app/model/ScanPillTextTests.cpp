/*
 * Checks the one-line texts that tell how a scan is going and how it ended. Results are built by
 * hand with the wanted numbers of finished sources, items and running sources, then turned into a
 * message and compared in English. The progress text also needs the list of sources, since results
 * hold just the ids of those running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/ScanPillText.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"

namespace qm {
namespace {

// The numbered names keep the entries distinct; equal ones would collapse in the set or the map
// and the counts would come out too low.
ScanResults resultsWith(int completed, int items, std::vector<ProviderID> running = {}) {
    ScanResults results;
    for (int i = 0; i < completed; ++i) results.completed.insert(ProviderID("done" + std::to_string(i)));
    for (int i = 0; i < items; ++i) {
        const Candidate candidate = testing::reviewCandidate({.name = "item" + std::to_string(i)});
        results.candidates.emplace(candidate.id, candidate);
    }
    for (const ProviderID& id : running) results.running.insert(id);
    return results;
}

// Listed out of alphabetical order on purpose: with Docker and Development caches running, taking
// the first match in this list would name Docker, while the test expects Development caches.
const std::vector<ProviderInfo> sources{
    {"trash", LocalizedMessage::verbatim("Trash"), {}},
    {"docker", LocalizedMessage::verbatim("Docker"), {}},
    {"devCaches", LocalizedMessage::verbatim("Development caches"), {}},
};

TEST(ScanPillTextTest, ProgressNamesTheRunningSourceThatSortsFirst) {
    const auto english = testing::englishLocalizer();
    struct Case {
        ModelScanState state;
        ScanResults results;
        std::int64_t enabled;
        std::string text;
    };
    // The plural of "source" follows the enabled total, hence "0 of 1 source". A running id that
    // is not in the list, like "unknown", gives no name, so the text falls back to the bare state,
    // as it does when nothing runs.
    const std::vector<Case> cases{
        {ModelScanState::scanning, resultsWith(3, 120, {"docker", "devCaches"}), 15,
         "Scanning Development caches… 3 of 15 sources · 120 items"},
        {ModelScanState::scanning, resultsWith(0, 1, {"trash", "docker"}), 1,
         "Scanning Docker… 0 of 1 source · 1 item"},
        {ModelScanState::paused, resultsWith(2, 0, {"unknown"}), 4, "Paused… 2 of 4 sources · 0 items"},
        {ModelScanState::paused, resultsWith(2, 5, {"trash"}), 4, "Paused Trash… 2 of 4 sources · 5 items"},
        {ModelScanState::scanning, resultsWith(0, 0), 0, "Scanning… 0 of 0 sources · 0 items"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(english->text(ScanPillText::progressText(c.state, c.results, sources, c.enabled, *english)), c.text);
    }
}

TEST(ScanPillTextTest, SummaryAddsAccessAndFailuresOnlyWhenThereAreAny) {
    const auto english = testing::englishLocalizer();
    ScanResults troubled = resultsWith(0, 120);
    const LocationStatus needsAccess{LocationStatus::AccessRequired{}};
    // Two of the three locations need access; the one left at its default status must not be
    // counted.
    troubled.coverage = {{.path = "/a", .status = needsAccess}, {.path = "/b"}, {.path = "/c", .status = needsAccess}};
    troubled.failed = {{"docker", "no daemon"}};
    struct Case {
        ModelScanState state;
        ScanResults results;
        std::string text;
    };
    // The first two cases have equal item counts, so the added parts can come only from coverage
    // and failures.
    const std::vector<Case> cases{
        {ModelScanState::finished, resultsWith(0, 120), "Scan complete · 120 items"},
        {ModelScanState::finished, troubled, "Scan complete · 120 items · 2 locations need access · 1 source failed"},
        {ModelScanState::cancelled, resultsWith(0, 1), "Scan cancelled — partial results · 1 item"},
    };
    for (const Case& c : cases) EXPECT_EQ(english->text(ScanPillText::summaryText(c.state, c.results)), c.text);
}

}  // namespace
}  // namespace qm
