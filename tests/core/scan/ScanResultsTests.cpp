/*
 * Checks how ScanResults turns scan events into candidates, stale marks, coverage rows and an
 * outcome per source. A scan opens with beginScan, and the generation it returns has to accompany
 * each event given to apply. Several scans in one test share the same results, so a later scan is
 * judged against what the earlier one left. A source that finishes replaces its old candidates,
 * while one that fails or does not run leaves them behind as stale.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/scan/ScanResults.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using testing::candidate;

const ProviderID source{"trash"};
const ProviderID other{"installers"};

ScanEvent started(const ProviderID& id) { return {ScanEvent::Started{id}}; }
ScanEvent found(const Candidate& item) { return {ScanEvent::Candidate{item}}; }
ScanEvent finishedSource(const ProviderID& id) { return {ScanEvent::ProviderFinished{id, 0}}; }
ScanEvent failedSource(const ProviderID& id) { return {ScanEvent::ProviderFailed{id, "boom"}}; }
// The summary is default-made, since these tests ask only whether one is there or stayed the same.
ScanEvent finishedScan() { return {ScanEvent::Finished{ScanSummary{}}}; }
ScanEvent coverageOf(const ProviderID& id, const std::string& path) {
    return {ScanEvent::Coverage{LocationCoverage{path, id, {LocationStatus::NotPresent{}}, 0}}};
}

class ScanResultsTest : public ::testing::Test {
protected:
    // One scan of the given events, all of the new generation.
    void scan(const std::vector<ScanEvent>& events) {
        // The whole scan uses the generation of this call, so calling scan twice in a test gives
        // two successive generations, starting from 1.
        const auto generation = results.beginScan();
        // A refused event ends this helper only. GoogleTest's ASSERT returns from the function it
        // stands in, so the calling test carries on with its own checks.
        for (const auto& event : events) ASSERT_TRUE(results.apply(event, generation));
    }

    // GoogleTest makes a new fixture object for each test, so scans within a test build on each
    // other but no test sees another's results.
    ScanResults results;
    const Candidate a = candidate(source, "/h/a");
    const Candidate b = candidate(source, "/h/b");
};

TEST_F(ScanResultsTest, FirstCompletedScanKeepsEverythingFresh) {
    scan({started(source), found(a), found(b), finishedSource(source), finishedScan()});
    EXPECT_EQ(results.generation, 1);
    EXPECT_EQ(results.candidates.size(), 2u);
    EXPECT_TRUE(results.stale.empty());
    EXPECT_TRUE(results.completed.contains(source));
    EXPECT_TRUE(results.running.empty());
    EXPECT_TRUE(results.summary.has_value());
    EXPECT_EQ(results.current().size(), 2u);
}

TEST_F(ScanResultsTest, CompletedSourceDropsWhatItNoLongerReports) {
    scan({started(source), found(a), found(b), finishedSource(source), finishedScan()});
    // The copy keeps the id of a, so the second report replaces the stored candidate instead of
    // adding one. The source then finishes without naming b, which is what drops b.
    Candidate newA = a;
    newA.group = "reported again";
    scan({started(source), found(newA), finishedSource(source), finishedScan()});
    ASSERT_EQ(results.candidates.size(), 1u);
    EXPECT_EQ(results.candidates.at(a.id).group, "reported again");
    EXPECT_FALSE(results.candidates.contains(b.id));
}

TEST_F(ScanResultsTest, FailedSourceLeavesUnreportedCandidatesStale) {
    scan({started(source), found(a), found(b), finishedSource(source), finishedScan()});
    // The source reports a before it fails, so a is fresh. A failure does not show that b is gone,
    // so b is kept and marked stale instead of being dropped.
    scan({started(source), found(a), failedSource(source), finishedScan()});
    EXPECT_EQ(results.failed.at(source), "boom");
    EXPECT_TRUE(results.stale.contains(b.id));
    EXPECT_FALSE(results.stale.contains(a.id));
    // Both candidates come from the same helper and differ only in path, so staleness alone makes
    // b unselectable.
    EXPECT_FALSE(results.isSelectable(results.candidates.at(b.id)));
    EXPECT_TRUE(results.isSelectable(results.candidates.at(a.id)));
    const auto current = results.current();
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current.front().id, a.id);
}

TEST_F(ScanResultsTest, SourceThatDidNotRunLeavesItsCandidatesStaleButKept) {
    scan({started(source), found(a), found(b), finishedSource(source), finishedScan()});
    // No source starts in this scan, so nothing is known about either candidate: both stay, both
    // are stale, and current() is empty.
    scan({finishedScan()});
    EXPECT_EQ(results.candidates.size(), 2u);
    EXPECT_EQ(results.stale.size(), 2u);
    EXPECT_TRUE(results.current().empty());
}

TEST_F(ScanResultsTest, StaleCandidateReportedAgainIsFresh) {
    scan({started(source), found(a), finishedSource(source), finishedScan()});
    scan({finishedScan()});
    ASSERT_TRUE(results.stale.contains(a.id));
    // The source fails after reporting a, so the stale mark is lifted by the report itself and
    // does not depend on the source finishing.
    scan({started(source), found(a), failedSource(source), finishedScan()});
    EXPECT_FALSE(results.stale.contains(a.id));
}

TEST_F(ScanResultsTest, EventsOfAnOlderScanAreRefused) {
    const auto first = results.beginScan();
    ASSERT_TRUE(results.apply(started(source), first));
    results.beginScan();
    // The copy is taken after the second beginScan, because beginning a scan changes the results
    // too. Comparing whole objects then shows that the refused events left no trace, not even in
    // sources marked as running.
    const ScanResults before = results;
    for (const auto& event : {started(other), found(a), coverageOf(source, "/h"), finishedSource(source),
                              failedSource(source), finishedScan()}) {
        EXPECT_FALSE(results.apply(event, first));
    }
    EXPECT_EQ(results, before);
}

TEST_F(ScanResultsTest, ProgressPauseAndResumeChangeNothingButAreAccepted) {
    const auto generation = results.beginScan();
    // Taken after beginScan so that the comparison covers the three events alone. They return
    // true, unlike events of an older scan, although they store nothing.
    const ScanResults before = results;
    EXPECT_TRUE(results.apply({ScanEvent::Progress{source, "working"}}, generation));
    EXPECT_TRUE(results.apply({ScanEvent::Paused{}}, generation));
    EXPECT_TRUE(results.apply({ScanEvent::Resumed{}}, generation));
    EXPECT_EQ(results, before);
}

TEST_F(ScanResultsTest, FinishedSourceWithoutReportsLosesAllItsCandidates) {
    scan({started(source), found(a), found(b), finishedSource(source), finishedScan()});
    // Starting and finishing with no report is a complete answer of "nothing there", so both
    // candidates go. A scan in which the source never starts would keep them as stale.
    scan({started(source), finishedSource(source), finishedScan()});
    EXPECT_TRUE(results.candidates.empty());
}

TEST_F(ScanResultsTest, CandidatesAreSeenUnderTheirOwnSource) {
    // A source reporting another source's candidate does not vouch for its own old ones.
    const Candidate foreign = candidate(other, "/h/foreign");
    scan({started(source), found(a), finishedSource(source), finishedScan()});
    // The foreign candidate is filed under its own provider id, even though that provider never
    // started. The finishing source therefore has no report of its own, and its old candidate a is
    // dropped.
    scan({started(source), found(foreign), finishedSource(source), finishedScan()});
    EXPECT_FALSE(results.candidates.contains(a.id));
    EXPECT_TRUE(results.seen.at(other).contains(foreign.id));
}

TEST_F(ScanResultsTest, SelectabilityFollowsTheCandidateAndStaleness) {
    scan({started(source), found(a), finishedSource(source), finishedScan()});
    struct Case {
        const char* name;
        std::function<void(Candidate&)> change;
        bool selectable;
    };
    // Each change replaces one property of a selectable candidate. A running application is the
    // one restriction here that still allows selection; missing access, a cloud placeholder, an
    // uninspected class and an empty method list each prevent it.
    const std::vector<Case> cases{
        {"plain", [](Candidate&) {}, true},
        {"running application",
         [](Candidate& item) {
             item.editRare().restrictions = {{Restriction::RunningApplication{"b.id", "App"}}};
         },
         true},
        {"access required",
         [](Candidate& item) {
             item.editRare().restrictions = {{Restriction::AccessRequired{Permission::fullDiskAccess}}};
         },
         false},
        {"cloud placeholder",
         [](Candidate& item) { item.editRare().restrictions = {{Restriction::CloudPlaceholder{}}}; }, false},
        {"not inspected", [](Candidate& item) { item.itemClass = ItemClass::notInspected; }, false},
        {"no methods", [](Candidate& item) { item.availableMethods.clear(); }, false},
    };
    for (const auto& entry : cases) {
        // The altered copy is never stored in the results, so the answer has to come from the item
        // passed in, together with the stale marks kept for its id.
        Candidate item = a;
        entry.change(item);
        EXPECT_EQ(results.isSelectable(item), entry.selectable) << entry.name;
    }
    // The candidate a is unchanged and passed the "plain" case above; only the stale mark set by
    // this scan turns the answer to false.
    scan({finishedScan()});
    EXPECT_FALSE(results.isSelectable(a));
}

TEST_F(ScanResultsTest, UpdateKeepsStaleMarksAndRemoveForgets) {
    scan({started(source), found(a), found(b), finishedSource(source), finishedScan()});
    scan({finishedScan()});
    Candidate changed = a;
    changed.group = "inspected again";
    // An update replaces the stored candidate but is not a report from a scan, so the stale mark
    // remains.
    results.update(changed);
    EXPECT_EQ(results.candidates.at(a.id).group, "inspected again");
    EXPECT_TRUE(results.stale.contains(a.id));
    // The second id was never stored, and removing it has no effect. Naming the vector type picks
    // the overload that removes candidates; a set of provider ids picks the one that removes
    // sources.
    results.remove(std::vector<CandidateID>{a.id, CandidateID{"path:/nowhere"}});
    EXPECT_FALSE(results.candidates.contains(a.id));
    EXPECT_FALSE(results.stale.contains(a.id));
    EXPECT_TRUE(results.candidates.contains(b.id));
}

TEST_F(ScanResultsTest, RemovingSourcesForgetsEverythingAboutThem) {
    const Candidate foreign = candidate(other, "/h/foreign");
    // Rows of the two sources are interleaved as /1, /2, /3, so removing the source of /2 has to
    // take a row from the middle and keep the other two in order.
    scan({started(source), started(other), coverageOf(other, "/1"), found(a), coverageOf(source, "/2"), found(foreign),
          coverageOf(other, "/3"), failedSource(source), finishedSource(other), finishedScan()});
    const auto summary = results.summary;
    results.remove(std::unordered_set<ProviderID>{source});
    EXPECT_FALSE(results.candidates.contains(a.id));
    EXPECT_FALSE(results.stale.contains(a.id));
    EXPECT_TRUE(results.candidates.contains(foreign.id));
    ASSERT_EQ(results.coverage.size(), 2u);
    EXPECT_EQ(results.coverage[0].path, "/1");
    EXPECT_EQ(results.coverage[1].path, "/3");
    EXPECT_FALSE(results.failed.contains(source));
    EXPECT_FALSE(results.seen.contains(source));
    EXPECT_TRUE(results.completed.contains(other));
    // Removing a source does not rewrite the scan's summary or begin a new generation.
    EXPECT_EQ(results.summary, summary);
    EXPECT_EQ(results.generation, 1);
}

}  // namespace
}  // namespace qm
