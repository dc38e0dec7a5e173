/*
 * Runs a ScanCoordinator over small sources made from lambdas and compares the stream of events
 * and the closing summary with what is expected. The usual path is runScan: it starts the scan on
 * the fixture's context, drains the stream and then waits for the coordinator to end. Events are
 * turned into short labels so that a whole stream can be compared at once, and the summary is read
 * from the last event. Tests that depend on timing hold their sources in loops on atomics or on
 * the scan's control, so that a chosen state is reached before the next step is taken.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/concurrency/CancellationError.h"
#include "core/model/Json.h"
#include "core/scan/ScanCoordinator.h"
#include "support/FixtureTree.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using testing::candidate;
using testing::drain;
using testing::makeContext;
using testing::provider;

using Emit = CandidateProvider::Emit;

// Short labels of events, so whole streams compare at once.
std::string label(const ScanEvent& event) {
    // The return type is spelled out because the branches give both std::string and string
    // literals, and the last return stays in every instantiation. Deduction would find two
    // different types.
    return std::visit(
        [](const auto& value) -> std::string {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, ScanEvent::Started>) return "started " + value.providerID.rawValue;
            if constexpr (std::is_same_v<Case, ScanEvent::Progress>) return "progress " + value.text;
            if constexpr (std::is_same_v<Case, ScanEvent::Candidate>) return "candidate " + value.candidate.location;
            if constexpr (std::is_same_v<Case, ScanEvent::Coverage>) return "coverage " + value.coverage.path;
            // The count ends the label, so three candidates from the trash source read "finished
            // trash 3".
            if constexpr (std::is_same_v<Case, ScanEvent::ProviderFinished>) {
                return "finished " + value.providerID.rawValue + " " + std::to_string(value.candidateCount);
            }
            if constexpr (std::is_same_v<Case, ScanEvent::ProviderFailed>) {
                // The message goes in unchanged, including bytes that are not UTF-8, so a test can
                // see exactly what the event carried.
                return "failed " + value.providerID.rawValue + ": " + value.message;
            }
            if constexpr (std::is_same_v<Case, ScanEvent::Finished>) return "scan finished";
            return "other";
        },
        event.value);
}

std::vector<std::string> labels(const std::vector<ScanEvent>& events) {
    std::vector<std::string> result;
    for (const auto& event : events) result.push_back(label(event));
    return result;
}

// The labels of one source's events, in stream order.
std::vector<std::string> labelsOf(const std::vector<ScanEvent>& events, const std::string& id) {
    std::vector<std::string> result;
    for (const auto& text : labels(events)) {
        // The id is looked for anywhere in the label. A candidate's label holds its location and
        // not its source, so "candidate /kept" is not found under "trash".
        if (text.find(id) != std::string::npos) result.push_back(text);
    }
    return result;
}

// Needs a drained, non-empty stream that ends in the finished event; std::get throws if the last
// event is another kind. The reference points into the vector, which must outlive it.
const ScanSummary& summaryOf(const std::vector<ScanEvent>& events) {
    return std::get<ScanEvent::Finished>(events.back().value).summary;
}

ScanEvent coverageEvent(const std::string& path, const ProviderID& id) {
    return {ScanEvent::Coverage{LocationCoverage{path, id, {LocationStatus::NotPresent{}}, 0}}};
}

class ScanCoordinatorTest : public ::testing::Test {
protected:
    // Runs one scan to its end and gives back all its events. Sources may capture a test's locals
    // by reference, because no scan started here outlives the call.
    std::vector<ScanEvent> runScan(std::vector<std::shared_ptr<const CandidateProvider>> providers,
                                   std::int64_t limit = 2) {
        // Kept in the fixture so that a test can still question the coordinator after the scan has
        // ended.
        coordinator = std::make_shared<ScanCoordinator>(std::move(providers), limit);
        auto stream = coordinator->start(context);
        auto events = drain(*stream);
        // Waiting after the drain lets tests read isRunning and lastSummary without racing the end
        // of the scan.
        coordinator->waitUntilFinished();
        return events;
    }

    // A test that needs other settings replaces this before it starts the scan.
    ScanContext context = makeContext("/home/tester");
    std::shared_ptr<ScanCoordinator> coordinator;
};

// The summary goes into the settings and reports as UTF-8 JSON: a location named in other bytes
// is recorded there with U+FFFD in their place, while the event shows the path as it is.
TEST_F(ScanCoordinatorTest, ASummarysCoverageNamesEveryPathInUtf8) {
    // The byte 0xff occurs in no valid UTF-8 text. The escape ends at "T", which is not a hex
    // digit; a letter from a to f there would be read as part of it.
    const std::string path = "/home/tester/Bad\xffTop";
    const auto events = runScan({provider(
        "largeLocations", [&](const ScanContext&, const Emit& emit) { emit(coverageEvent(path, "largeLocations")); })});
    const auto& summary = summaryOf(events);
    ASSERT_EQ(summary.coverage.size(), 1u);
    EXPECT_EQ(summary.coverage[0].path, "/home/tester/Bad\uFFFDTop");
    EXPECT_NO_THROW(json::Encoder::shared().text(summary));
    // Index 1 follows the started event. The label still holds the raw byte, so the repair has
    // touched the summary's copy and not the event.
    EXPECT_EQ(labels(events)[1], "coverage " + path);
}

// A location's reason (an error other than a denied access) quoting a folder in other bytes is
// saved with the summary, in the settings and reports, with U+FFFD in their place.
TEST_F(ScanCoordinatorTest, ACoverageReasonQuotingANameInOtherBytesIsSaved) {
    const auto reason = LocalizedMessage::verbatim("Input/output error: /home/tester/Bad\xffTop");
    const auto events = runScan({provider("deviceBackups", [&](const ScanContext&, const Emit& emit) {
        // The path here is plain ASCII, so the odd byte can reach the saved text through the
        // reason alone.
        emit({ScanEvent::Coverage{
            LocationCoverage{"/home/tester/Backups", "deviceBackups", {LocationStatus::NotScanned{reason}}, 0}}});
    })});
    std::string saved;
    ASSERT_NO_THROW(saved = json::Encoder::shared().text(summaryOf(events)));
    // The encoder writes each slash as "\/", which is why the text searched for has backslashes
    // before its slashes.
    EXPECT_NE(saved.find("Input\\/output error: \\/home\\/tester\\/Bad\uFFFDTop"), std::string::npos) << saved;
}

// Whichever source finds it, an item named in other bytes could be neither planned nor kept, so
// it is not offered or counted; a failure's text quoting such a name is saved repaired.
TEST_F(ScanCoordinatorTest, AnItemNamedInOtherBytesIsNotOfferedAndAFailureIsSavedInUtf8) {
    const auto events = runScan({provider("trash", [](const ScanContext&, const Emit& emit) {
        // A lone 0xe9 opens a three-byte sequence in UTF-8 with nothing after it, so this name is
        // invalid. The next one spells the same letter correctly and is the one kept.
        emit({ScanEvent::Candidate{candidate("trash", "/home/tester/caf\xe9")}});
        emit({ScanEvent::Candidate{candidate("trash", "/home/tester/caf\u00e9")}});
        // These are the first two bytes of a three-byte character, so a check of lead bytes alone
        // would not notice the cut.
        emit({ScanEvent::Candidate{candidate("trash", "/home/tester/cut\xe2\x82")}});
        throw std::runtime_error("cannot read /home/tester/odd\xff");
    })});
    EXPECT_EQ(labels(events),
              (std::vector<std::string>{"started trash", "candidate /home/tester/caf\u00e9",
                                        "failed trash: cannot read /home/tester/odd\xff", "scan finished"}));
    const auto& summary = summaryOf(events);
    // The count follows what was offered: of the three candidates sent, two are dropped and one
    // remains.
    EXPECT_EQ(summary.candidateCount, 1);
    ASSERT_EQ(summary.failures.size(), 1u);
    EXPECT_EQ(summary.failures[0].message, "cannot read /home/tester/odd\uFFFD");
    EXPECT_NO_THROW(json::Encoder::shared().text(summary));
}

TEST_F(ScanCoordinatorTest, SourceEventsAreFramedAndCounted) {
    const auto events = runScan({provider("trash", [](const ScanContext&, const Emit& emit) {
        emit({ScanEvent::Candidate{candidate("trash", "/a")}});
        emit(coverageEvent("/cov1", "trash"));
        emit({ScanEvent::Candidate{candidate("trash", "/b")}});
        emit({ScanEvent::Progress{"trash", "half"}});
        emit({ScanEvent::Candidate{candidate("trash", "/c")}});
        emit(coverageEvent("/cov2", "trash"));
    })});
    // Between the started and finished labels the events keep the order in which the source sent
    // them. The 3 counts candidates and leaves out the two coverage events and the progress.
    EXPECT_EQ(labels(events), (std::vector<std::string>{"started trash", "candidate /a", "coverage /cov1",
                                                        "candidate /b", "progress half", "candidate /c",
                                                        "coverage /cov2", "finished trash 3", "scan finished"}));
    const auto& summary = summaryOf(events);
    EXPECT_EQ(summary.candidateCount, 3);
    ASSERT_EQ(summary.coverage.size(), 2u);
    EXPECT_EQ(summary.coverage[1].path, "/cov2");
    EXPECT_FALSE(summary.wasCancelled);
    // The coordinator remembers the same summary that the finished event carried.
    EXPECT_EQ(coordinator->lastSummary(), summary);
    EXPECT_FALSE(coordinator->isRunning());
}

TEST_F(ScanCoordinatorTest, ScopeWithoutSourcesGivesOnlyTheFinishedEvent) {
    int clockReadings = 0;
    auto fields = testing::contextFields("/home/tester");
    // Enables a source other than the one supplied, so nothing is left to run.
    fields.scope.enabledProviders = {"docker"};
    fields.now = [&clockReadings] {
        // Each reading is one second later than the one before, which makes the number and order
        // of readings visible in the summary.
        ++clockReadings;
        return testing::fixedNow + std::chrono::seconds(clockReadings);
    };
    context = ScanContext(std::move(fields));
    // The body fails the test if the source is run at all.
    const auto events = runScan({provider("trash", [](const ScanContext&, const Emit&) { FAIL(); })});
    ASSERT_EQ(labels(events), std::vector<std::string>{"scan finished"});
    const auto& summary = summaryOf(events);
    EXPECT_EQ(summary.candidateCount, 0);
    EXPECT_TRUE(summary.coverage.empty());
    EXPECT_TRUE(summary.failures.empty());
    // The first reading becomes the start and the second the finish. One more reading in between
    // would move the finish to three seconds.
    EXPECT_EQ(summary.startedAt, testing::fixedNow + std::chrono::seconds(1));
    EXPECT_EQ(summary.finishedAt, testing::fixedNow + std::chrono::seconds(2));
}

TEST_F(ScanCoordinatorTest, ThrowingSourceFailsAloneWithItsMessage) {
    const auto events = runScan({
        provider("trash",
                 [](const ScanContext&, const Emit& emit) {
                     // Sent before the throw, so it still counts: this one and the one from
                     // installers make the total of 2 below.
                     emit({ScanEvent::Candidate{candidate("trash", "/kept")}});
                     throw std::runtime_error("disk on fire");
                 }),
        provider("installers", [](const ScanContext&,
                                  const Emit& emit) { emit({ScanEvent::Candidate{candidate("installers", "/x")}}); }),
    });
    // Both sources may run at once and their events may mix, so each one's labels are compared
    // apart from the other's.
    EXPECT_EQ(labelsOf(events, "trash"), (std::vector<std::string>{"started trash", "failed trash: disk on fire"}));
    EXPECT_EQ(labelsOf(events, "installers"),
              (std::vector<std::string>{"started installers", "finished installers 1"}));
    const auto& summary = summaryOf(events);
    ASSERT_EQ(summary.failures.size(), 1u);
    EXPECT_EQ(summary.failures[0], (ProviderFailure{"trash", "disk on fire"}));
    EXPECT_EQ(summary.candidateCount, 2);
    EXPECT_EQ(labels(events).back(), "scan finished");
}

TEST_F(ScanCoordinatorTest, CandidatesCountForTheRunningSource) {
    const auto events = runScan({provider("trash", [](const ScanContext&, const Emit& emit) {
        // The candidate names another provider than the source sending it. The finished count goes
        // by who sent it.
        emit({ScanEvent::Candidate{candidate("installers", "/foreign")}});
    })});
    EXPECT_EQ(labelsOf(events, "trash").back(), "finished trash 1");
}

TEST_F(ScanCoordinatorTest, CancelBeforeStartRunsNoSource) {
    context.control->cancel();
    const auto events = runScan({provider("trash", [](const ScanContext&, const Emit&) { FAIL(); }),
                                 provider("installers", [](const ScanContext&, const Emit&) { FAIL(); })});
    // Not even a started event is sent for a source that the cancelled scan never reaches.
    ASSERT_EQ(labels(events), std::vector<std::string>{"scan finished"});
    EXPECT_TRUE(summaryOf(events).wasCancelled);
}

TEST_F(ScanCoordinatorTest, SourcesCancelledWhileScanningEndWithoutTerminalEvents) {
    std::atomic<int> waiting{0};
    const auto waitForCancel = [&waiting](const ScanContext& scan, const Emit& emit) {
        // Sent before the counter goes up, so once the counter reads 2 both progress events are
        // already on their way.
        emit({ScanEvent::Progress{"", "begun"}});
        ++waiting;
        for (;;) {
            // Throws once the scan is cancelled, which is the way out of this endless loop.
            scan.control->checkpoint();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    coordinator = std::make_shared<ScanCoordinator>(
        std::vector<std::shared_ptr<const CandidateProvider>>{
            provider("trash", waitForCancel), provider("installers", waitForCancel), provider("docker", waitForCancel)},
        2);
    auto stream = coordinator->start(context);
    while (waiting < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(coordinator->isRunning());
    // By now two sources fill both places and the third is still waiting for its turn, so its id
    // must not appear in any label.
    coordinator->cancel();
    const auto events = drain(*stream);
    coordinator->waitUntilFinished();
    for (const auto& text : labels(events)) {
        EXPECT_EQ(text.find("finished trash"), std::string::npos);
        EXPECT_EQ(text.find("finished installers"), std::string::npos);
        EXPECT_EQ(text.find("failed"), std::string::npos);
        EXPECT_EQ(text.find("docker"), std::string::npos);
    }
    // Two started, two progress and the scan's own finished event make five.
    EXPECT_EQ(labels(events).size(), 5u);
    EXPECT_TRUE(summaryOf(events).wasCancelled);
    EXPECT_FALSE(coordinator->isRunning());
}

TEST_F(ScanCoordinatorTest, CancelAfterEverySourceReturnedStillCountsAsCancelled) {
    // The source cancels the scan and then returns normally. It gets its finished event like any
    // other, and the cancellation shows in the summary alone.
    const auto events =
        runScan({provider("trash", [this](const ScanContext&, const Emit&) { context.control->cancel(); })});
    EXPECT_EQ(labelsOf(events, "trash"), (std::vector<std::string>{"started trash", "finished trash 0"}));
    EXPECT_TRUE(summaryOf(events).wasCancelled);
}

TEST_F(ScanCoordinatorTest, NeverMoreThanTheLimitScanAtOnce) {
    for (const std::int64_t limit : {-3, 0, 1, 2}) {
        // A limit below one is raised to one: -3 and 0 both give 1, while 2 stays 2. A limit of
        // zero taken literally would let no source run.
        const std::int64_t expected = std::max<std::int64_t>(limit, 1);
        std::atomic<int> active{0};
        std::atomic<int> most{0};
        // Each source stays until the limit has been reached once (30 s at most in all), so a
        // thread that is slow to start on a loaded machine still finds the others running.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::vector<std::shared_ptr<const CandidateProvider>> providers;
        for (const char* id : {"trash", "installers", "docker", "finalCut", "simulators"}) {
            providers.push_back(provider(id, [&, giveUp](const ScanContext&, const Emit&) {
                const int now = ++active;
                int seen = most.load();
                // Raises the maximum without a lock. A failed exchange reloads the current value
                // into "seen", so the loop ends when this thread has stored its number or another
                // has stored one at least as high.
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                // Each source stays at least 15 ms even after the limit has been reached, which
                // gives a source beyond the limit time to show up in the count.
                do {
                    std::this_thread::sleep_for(std::chrono::milliseconds(15));
                } while (most.load() < expected && std::chrono::steady_clock::now() < giveUp);
                --active;
            }));
        }
        const auto events = runScan(providers, limit);
        EXPECT_EQ(coordinator->maxConcurrentProviders(), expected) << limit;
        EXPECT_EQ(most.load(), expected) << limit;
        // Five started, five finished and the scan's finished event make eleven.
        EXPECT_EQ(events.size(), 11u) << limit;
    }
}

// A source with work to begin before its turn, which runs the given function.
class PreparingProvider final : public CandidateProvider {
public:
    using Body = testing::FunctionProvider::Body;
    // Scanning is left to a wrapped FunctionProvider, so such a source differs from the plain ones
    // in its preparation alone.
    PreparingProvider(ProviderID id, Body body, Preparation preparing)
        : scanning_(std::move(id), std::move(body)), preparing_(std::move(preparing)) {}
    ProviderDescriptor descriptor() const override { return scanning_.descriptor(); }
    void scan(const ScanContext& context, const Emit& send) const override { scanning_.scan(context, send); }
    Preparation preparation() const override { return preparing_; }

private:
    testing::FunctionProvider scanning_;
    Preparation preparing_;
};

// The last source's preparation begins while the first scans alone (limit 1); what it throws is
// dropped; every event still comes in the sources' order and turns.
TEST_F(ScanCoordinatorTest, APreparationBeginsAtTheStartAndTheEventsKeepTheSourcesOrder) {
    std::atomic<bool> preparing{false};
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The first source holds the single place until the other's preparation has set the flag, or
    // until the deadline passes.
    const auto first = provider("trash", [&](const ScanContext&, const Emit& send) {
        while (!preparing && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        send(coverageEvent("/home/tester/.Trash", "trash"));
    });
    const auto last = std::make_shared<PreparingProvider>(
        "installers",
        [](const ScanContext&, const Emit& send) {
            send({ScanEvent::Candidate{candidate("installers", "/home/tester/a.dmg")}});
        },
        [&](const ScanContext&) {
            preparing = true;
            // The error must leave no trace: the labels below hold no failure for installers, and
            // its scan runs as usual afterwards.
            throw std::runtime_error("unreadable");
        });
    const auto events = runScan({first, last}, 1);
    EXPECT_TRUE(preparing);
    // With a limit of 1 the sources cannot overlap, so the whole stream can be compared in one
    // fixed order.
    EXPECT_EQ(labels(events),
              (std::vector<std::string>{"started trash", "coverage /home/tester/.Trash", "finished trash 0",
                                        "started installers", "candidate /home/tester/a.dmg", "finished installers 1",
                                        "scan finished"}));
}

// A preparation still at work once every source has ended is cancelled, and has ended before the
// scan's finished event; the scan itself does not count as cancelled.
TEST_F(ScanCoordinatorTest, APreparationStillRunningIsCancelledBeforeTheScanFinishes) {
    std::atomic<bool> ended{false};
    std::atomic<bool> cancelled{false};
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The scanning body returns at once, so the source has ended while its preparation is still in
    // its loop.
    const auto source = std::make_shared<PreparingProvider>(
        "trash", [](const ScanContext&, const Emit&) {},
        [&](const ScanContext& preparing) {
            try {
                while (std::chrono::steady_clock::now() < giveUp) {
                    preparing.control->checkpoint();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            } catch (const CancellationError&) {
                // The exception is caught here to record that a cancellation ended the loop, as
                // opposed to the deadline. The flag after the block is set either way.
                cancelled = true;
            }
            ended = true;
        });
    coordinator = std::make_shared<ScanCoordinator>(std::vector<std::shared_ptr<const CandidateProvider>>{source}, 2);
    auto stream = coordinator->start(context);
    std::optional<ScanEvent> event;
    // The stream is read by hand up to the finished event, so the flags are checked when that
    // event arrives and not after a wait that could hide a late end.
    while ((event = stream->next()) && !std::holds_alternative<ScanEvent::Finished>(event->value)) {
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(cancelled);
    ASSERT_TRUE(event.has_value());
    EXPECT_FALSE(std::get<ScanEvent::Finished>(event->value).summary.wasCancelled);
    // The preparation uses this test's locals by reference, so the scan has to be over before they
    // go out of scope.
    coordinator->waitUntilFinished();
}

TEST_F(ScanCoordinatorTest, AdvancedReviewSourcesFollowTheirOwnControl) {
    auto fields = testing::contextFields("/home/tester");
    // Advanced review is switched on, so the source below is held back by its cancelled control
    // and not by the scope.
    fields.scope.includeAdvancedReview = true;
    fields.advancedReviewControl = std::make_shared<ScanControl>();
    fields.advancedReviewControl->cancel();
    context = ScanContext(std::move(fields));
    const auto events = runScan({provider("hiddenHomeCleanup", [](const ScanContext&, const Emit&) { FAIL(); }),
                                 provider("trash", [](const ScanContext&, const Emit&) {})});
    EXPECT_EQ(labels(events), (std::vector<std::string>{"started trash", "finished trash 0", "scan finished"}));
    // Cancelling the review control ends the review sources alone. The trash source runs, and the
    // scan does not count as cancelled.
    EXPECT_FALSE(summaryOf(events).wasCancelled);
}

TEST_F(ScanCoordinatorTest, AdvancedReviewSourcesGetTheReviewControl) {
    auto fields = testing::contextFields("/home/tester");
    fields.scope.includeAdvancedReview = true;
    fields.advancedReviewControl = std::make_shared<ScanControl>();
    // Taken before the fields are moved into the context, since the fields can no longer be relied
    // on afterwards.
    const auto reviewControl = fields.advancedReviewControl;
    context = ScanContext(std::move(fields));
    std::shared_ptr<ScanControl> seen;
    runScan({provider("assistantStorage", [&seen](const ScanContext& scan, const Emit&) {
        seen = scan.control;
        EXPECT_EQ(scan.advancedReviewControl, nullptr);
    })});
    // Compares pointers: the source has to receive the very same control, because cancelling a
    // copy would not reach it.
    EXPECT_EQ(seen, reviewControl);
}

// A process table that counts its readings, from any thread.
class CountedProcessTable final : public ProcessInspecting {
public:
    std::vector<RunningProcess> runningProcesses() const override {
        ++reads;
        return {{7, 1, 501, "tool", "/home/tester/cache/bin/tool"}};
    }
    // Mutable because the reading method is const, and atomic because two sources may ask at the
    // same time.
    mutable std::atomic<int> reads{0};
};

// Every item a source finds asks for the running programs; the sources of one scan share a reading
// of the table, taken again at most once a second.
TEST_F(ScanCoordinatorTest, TheSourcesOfAScanShareReadingsOfTheProcessTable) {
    auto fields = testing::contextFields("/home/tester");
    // The test keeps its own pointer to the table so that it can read the count after the context
    // has taken the fields.
    const auto table = std::make_shared<CountedProcessTable>();
    fields.processes = table;
    context = ScanContext(std::move(fields));
    constexpr int asked = 100;
    const auto askEachItem = [](const ScanContext& scan, const Emit&) {
        for (int item = 0; item < asked; ++item) {
            EXPECT_EQ(scan.processes->processesExecutableWithin("/home/tester/cache").size(), 1u);
            EXPECT_EQ(scan.processes->snapshot().processes.size(), 1u);
        }
    };
    runScan({provider("trash", askEachItem), provider("installers", askEachItem)});
    EXPECT_GE(table->reads, 1);
    // Two sources ask two questions for each of 100 items, 400 in all. Fewer than 100 readings
    // show that most answers came from a shared one.
    EXPECT_LT(table->reads, asked);
}

TEST_F(ScanCoordinatorTest, EachScanSharesItsOwnPlainMeasurements) {
    testing::FixtureTree tree;
    tree.file("home/cache/a", 3);
    context = makeContext(tree.path("home").string());
    std::vector<std::int64_t> files;
    std::mutex mutex;
    const auto measureThenAdd = [&](const ScanContext& scan, const Emit&) {
        const auto result = scan.measure("~/cache", ContentRole::generic, {}, std::nullopt, false, false);
        // Guards the vector and the file name made from its size, so that sources running together
        // could not pick the same name.
        std::lock_guard lock(mutex);
        files.push_back(result->size.fileCount);
        // The name comes from the size after the push, so the files added are "1", "2" and "3" and
        // none replaces another.
        tree.file("home/cache/" + std::to_string(files.size()), 1);
    };
    // A limit of 1 makes the sources run in turn, so the second measures after the first has added
    // its file.
    runScan({provider("trash", measureThenAdd), provider("installers", measureThenAdd)}, 1);
    runScan({provider("trash", measureThenAdd)}, 1);
    // In the first scan trash counts 1 file and adds one, and installers gets that same answer
    // although 2 files are there by then. The second scan starts afresh and counts "a", "1" and
    // "2".
    EXPECT_EQ(files, (std::vector<std::int64_t>{1, 1, 3}));
}

TEST_F(ScanCoordinatorTest, AnEarlierScanEndingDoesNotEndTheLaterOne) {
    std::atomic<bool> release{false};
    coordinator =
        std::make_shared<ScanCoordinator>(std::vector<std::shared_ptr<const CandidateProvider>>{provider(
                                              "trash",
                                              [&release](const ScanContext& scan, const Emit&) {
                                                  // Either way out is enough: the first scan leaves
                                                  // through its cancelled control, the second through
                                                  // the release flag.
                                                  while (!release && !scan.control->isCancelled())
                                                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                              })},
                                          2);
    auto first = coordinator->start(context);
    const ScanContext second = makeContext("/home/tester");
    // Started while the first is still running, so from here on the coordinator has to report on
    // this later scan.
    auto secondStream = coordinator->start(second);
    context.control->cancel();
    drain(*first);
    // The end of the first scan must not clear the state that now belongs to the second. Otherwise
    // cancel or pause would no longer reach the scan still running.
    EXPECT_TRUE(coordinator->isRunning());
    EXPECT_EQ(coordinator->currentControl(), second.control);
    release = true;
    drain(*secondStream);
    coordinator->waitUntilFinished();
    EXPECT_FALSE(coordinator->isRunning());
    // Once the later scan has ended no control is kept, so a further cancel has nothing to act on.
    EXPECT_EQ(coordinator->currentControl(), nullptr);
}

TEST_F(ScanCoordinatorTest, ControlsWithoutAScanDoNothing) {
    coordinator = std::make_shared<ScanCoordinator>(std::vector<std::shared_ptr<const CandidateProvider>>{}, 2);
    coordinator->pause();
    coordinator->resume();
    coordinator->cancel();
    // Has to return at once, as no scan was started that could end the wait.
    coordinator->waitUntilFinished();
    EXPECT_FALSE(coordinator->isRunning());
    EXPECT_FALSE(coordinator->lastSummary().has_value());
}

TEST_F(ScanCoordinatorTest, ScanOutlivesItsCoordinator) {
    // The coordinator is a temporary, and this test's pointer to it is gone at the end of the
    // statement, while the source may still be in its 5 ms sleep. The scan must hold whatever it
    // needs by itself for the stream to reach its end.
    auto stream = std::make_shared<ScanCoordinator>(
                      std::vector<std::shared_ptr<const CandidateProvider>>{provider(
                          "trash", [](const ScanContext&,
                                      const Emit&) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); })},
                      2)
                      ->start(context);
    const auto events = drain(*stream);
    EXPECT_EQ(labels(events).back(), "scan finished");
}

}  // namespace
}  // namespace qm
