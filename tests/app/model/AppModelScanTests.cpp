/*
 * Runs AppModel scans over scripted candidate sources and checks the state, results, signals and
 * saved settings they leave, then covers settings saves and the context built for the plugin
 * cleaner. ScanModel puts a coordinator with the test's sources into otherwise production services
 * on a fixture home. The sources run off the test's thread and talk to the test through atomics,
 * while their events reach the model through the event loop, so tests wait with eventually rather
 * than block. Flags that sources capture by reference are declared before the ScanModel, so they
 * outlive the scan threads.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

#include "app/model/AppModel.h"
#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"
#include "core/concurrency/CancellationError.h"
#include "core/fs/FileSystemError.h"
#include "core/plugins/PluginFolders.h"
#include "core/settings/SettingsStore.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using Emit = CandidateProvider::Emit;
using Sources = std::vector<std::shared_ptr<const CandidateProvider>>;

// Keeps the event loop running while it polls, which lets answers posted by workers reach the
// model; a plain sleep on this thread would hold them back. Gives up with false after 30 seconds,
// so callers assert the result.
bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 30'000); }

// Sends `count` candidates of the source, numbered from `first`.
void sendCandidates(const ProviderID& source, int first, int count, const Emit& send) {
    // The number is part of the path, so calls with separate ranges send separate items: first 3
    // and count 3 send /found/<source>3 to /found/<source>5, which do not collide with an earlier
    // 0 to 2.
    for (int number = first; number < first + count; ++number) {
        send({ScanEvent::Candidate{testing::candidate(source, "/found/" + source.rawValue + std::to_string(number))}});
    }
}

// Waits at the scan's checkpoints until `flag` is set; throws when the scan is cancelled.
void holdUntil(const std::atomic<bool>& flag, const ScanContext& context) {
    while (!flag) {
        // Without the checkpoint a cancelled scan would leave its thread in this loop for as long
        // as the flag stays unset. A flag that is already set skips the loop, and then no
        // checkpoint is passed here.
        context.control->checkpoint();
        std::this_thread::sleep_for(1ms);
    }
}

// Sends a candidate at every checkpoint until the scan is cancelled, then notes it.
std::shared_ptr<const CandidateProvider> endlessSource(std::atomic<int>& sent, std::atomic<bool>& sawCancel) {
    return testing::provider("browserCaches", [&sent, &sawCancel](const ScanContext& context, const Emit& send) {
        try {
            for (;;) {
                context.control->checkpoint();
                // Counting up gives each candidate a new path, so the results keep growing and
                // `sent` shows whether the source is moving.
                sendCandidates("browserCaches", sent++, 1, send);
                std::this_thread::sleep_for(1ms);
            }
        } catch (const CancellationError&) {
            sawCancel = true;
            // Passed on so that the caller sees a cancelled source; swallowed here, it would look
            // like one that ran to its normal end.
            throw;
        }
    });
}

// A model on the production services of a fixture home whose scans run the given sources.
class ScanModel {
public:
    // The coordinator and the brake store are replaced before the services move into the model.
    // The tree, localizer and brake are declared ahead of the model, so they exist by the time
    // this body uses them and are destroyed after it.
    explicit ScanModel(Sources sources) {
        Dependencies services = AppServices::production(
            std::nullopt, testing::fixtureOptions(tree.folder("home").string(), *localizer, nullptr));
        services.coordinator = std::make_shared<ScanCoordinator>(std::move(sources), 2);
        services.brakeStore = brake;
        model = std::make_unique<AppModel>(std::move(services));
    }
    // The end of a scan saves the settings on a worker that outlives the model; the fixture goes
    // only once that write is done.
    ~ScanModel() {
        // The model goes first, so that whatever it still hands to the workers on its way out is
        // covered by the wait that follows.
        model.reset();
        WorkerFlow::workers().waitForDone(30'000);
    }
    ScanModel(const ScanModel&) = delete;
    ScanModel& operator=(const ScanModel&) = delete;
    // `model->` reaches the AppModel, while `model.` reaches this fixture's own members, such as
    // ended() and brake.
    AppModel* operator->() const { return model.get(); }
    // True for either outcome, so tests that care which one it was check the state afterwards.
    // Idle, scanning and paused do not count as ended.
    bool ended() const {
        return model->scanState() == ModelScanState::finished || model->scanState() == ModelScanState::cancelled;
    }

    testing::FixtureTree tree;
    std::unique_ptr<Localizer> localizer = testing::englishLocalizer();
    std::shared_ptr<testing::FakeBrakeStore> brake = std::make_shared<testing::FakeBrakeStore>();
    std::unique_ptr<AppModel> model;
};

TEST(AppModelScanTest, AScanMergesItsEventsInBatchesAndKeepsItsSummary) {
    // 60 candidates from one source are enough to tell batches from single merges; with the one
    // from trash the results must hold 61.
    ScanModel model(
        {testing::provider("browserCaches",
                           [](const ScanContext&, const Emit& send) { sendCandidates("browserCaches", 0, 60, send); }),
         testing::provider("trash",
                           [](const ScanContext&, const Emit& send) { sendCandidates("trash", 0, 1, send); })});
    QSignalSpy changes(model.model.get(), &AppModel::resultsChanged);
    // An empty optional means the change names no candidates, which is not the same as naming an
    // empty list; both must be kept apart here.
    std::vector<std::optional<std::vector<CandidateID>>> told;
    QObject::connect(model.model.get(), &AppModel::resultsChanged, [&] {
        const auto& touched = model->resultsChange().touched;
        for (const CandidateID& id : touched.value_or(std::vector<CandidateID>{})) {
            // Checked inside the signal: a listener must be able to look up a named candidate at
            // once, so results are updated before they are announced.
            EXPECT_TRUE(model->results().candidates.contains(id));
        }
        told.push_back(touched);
    });
    model->startScan();
    // Checked before the event loop runs again: state and generation change within startScan
    // itself, not with the first event.
    EXPECT_EQ(model->scanState(), ModelScanState::scanning);
    EXPECT_EQ(model->results().generation, 1);
    ASSERT_TRUE(eventually([&] { return model.ended(); }));

    EXPECT_EQ(model->scanState(), ModelScanState::finished);
    EXPECT_EQ(model->results().candidates.size(), 61u);
    EXPECT_EQ(model->results().completed, (std::unordered_set<ProviderID>{"browserCaches", "trash"}));
    ASSERT_TRUE(model->results().summary);
    EXPECT_EQ(model->settings().lastScan, model->results().summary);
    EXPECT_LT(changes.count(), 20) << "candidates are merged in batches, not one by one";
    // A batch of found candidates names them; the end of a source or of the scan, which may drop
    // candidates or mark them stale, names none.
    EXPECT_TRUE(
        std::any_of(told.begin(), told.end(), [](const auto& touched) { return touched && !touched->empty(); }));
    ASSERT_FALSE(told.empty());
    EXPECT_FALSE(told.back().has_value());
    // The model's own settings have the summary first; the store gets it from a worker, hence a
    // second wait.
    ASSERT_TRUE(eventually([&] { return model->settingsStore()->settings().lastScan.has_value(); }));
    EXPECT_EQ(model->settingsStore()->settings().lastScan, model->results().summary);

    // A new scan after the first one ended starts at once.
    model->startScan();
    EXPECT_EQ(model->results().generation, 2);
    ASSERT_TRUE(eventually([&] { return model.ended(); }));
}

TEST(AppModelScanTest, PauseResumeAndCancelFollowTheControl) {
    std::atomic<int> sent = 0;
    std::atomic<bool> sawCancel = false;
    ScanModel model({endlessSource(sent, sawCancel)});
    model->startScan();
    // Kept to show later that the ignored start did not replace the running scan's control.
    const auto control = model->scanControl();
    ASSERT_TRUE(eventually([&] { return !model->results().candidates.empty(); }));

    model->pauseScan();
    EXPECT_EQ(model->scanState(), ModelScanState::paused);
    EXPECT_EQ(control->state(), ScanControlState::paused);
    // Review sources have a control of their own, which has to follow the pause or they would keep
    // working.
    EXPECT_EQ(model->advancedReviewControl()->state(), ScanControlState::paused);
    // Neither a second start nor a second pause changes a paused scan.
    model->startScan();
    model->pauseScan();
    EXPECT_EQ(model->scanState(), ModelScanState::paused);
    EXPECT_EQ(model->scanControl(), control);
    EXPECT_EQ(model->results().generation, 1);

    model->resumeScan();
    EXPECT_EQ(model->scanState(), ModelScanState::scanning);
    EXPECT_EQ(control->state(), ScanControlState::running);
    // The state alone would not show that the source was released from its checkpoint; a growing
    // count does.
    const int before = sent;
    ASSERT_TRUE(eventually([&] { return sent > before; }));

    // Cancelling while paused is the harder case: the source is held at a checkpoint and must be
    // woken to see the cancellation.
    model->pauseScan();
    model->cancelScan();
    EXPECT_EQ(model->scanState(), ModelScanState::paused) << "the state waits for the scan's end";
    ASSERT_TRUE(eventually([&] { return model.ended(); }));
    EXPECT_EQ(model->scanState(), ModelScanState::cancelled);
    EXPECT_TRUE(sawCancel);
    ASSERT_TRUE(model->settings().lastScan);
    EXPECT_TRUE(model->settings().lastScan->wasCancelled);
    // Resuming applies to a paused scan only; one that has ended stays cancelled.
    model->resumeScan();
    EXPECT_EQ(model->scanState(), ModelScanState::cancelled);
}

TEST(AppModelScanTest, QuittingMidScanCancelsTheScanAndWaitsForItsThreads) {
    std::atomic<int> sent = 0;
    std::atomic<bool> sawCancel = false;
    ScanModel model({endlessSource(sent, sawCancel)});
    model->startScan();
    // More than 30 candidates means that the scan is well under way and its events are already
    // being merged when the model goes.
    ASSERT_TRUE(eventually([&] { return model->results().candidates.size() > 30; }));
    // The next line reads the flag without waiting, so the destructor itself has to cancel the
    // scan and stay until the source has ended.
    model.model.reset();
    EXPECT_TRUE(sawCancel) << "the source ended before the model was gone";
}

TEST(AppModelScanTest, EventsOfAnOlderGenerationChangeNothing) {
    std::atomic<bool> go = false;
    ScanModel model({testing::provider("browserCaches", [&go](const ScanContext& context, const Emit& send) {
        // Holds back the candidates until the results have moved to the next generation, so that
        // they are sure to arrive late.
        holdUntil(go, context);
        sendCandidates("browserCaches", 0, 30, send);
    })});
    model->startScan();
    ASSERT_TRUE(eventually([&] { return model->results().running.contains("browserCaches"); }));
    // A newer scan has begun as far as the results know.
    model->updateResults([](ScanResults& results) { results.beginScan(); });
    const ScanResults newer = model->results();
    QSignalSpy changes(model.model.get(), &AppModel::resultsChanged);

    go = true;
    model->coordinator()->waitUntilFinished();
    // The coordinator being done only means that the events were sent. Running the event loop for
    // a while gives them the chance to arrive and be dropped; without it the checks below would
    // pass for lack of delivery.
    QTest::qWait(300);
    EXPECT_EQ(model->results(), newer);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(model->scanState(), ModelScanState::scanning) << "not even the end of the scan is taken";
}

TEST(AppModelScanTest, TurningTheReviewOffDropsItsSourcesWhileTheOthersGoOn) {
    std::atomic<bool> reviewOff = false;
    std::atomic<bool> reviewSent = false;
    ScanModel model({testing::provider("hiddenHomeCleanup",
                                       [&](const ScanContext& context, const Emit& send) {
                                           sendCandidates("hiddenHomeCleanup", 0, 3, send);
                                           reviewSent = true;
                                           holdUntil(reviewOff, context);
                                           // holdUntil passes no checkpoint when the flag is
                                           // already set, so this one makes sure that a source
                                           // whose review was cancelled stops before it sends its
                                           // second three candidates.
                                           context.control->checkpoint();
                                           sendCandidates("hiddenHomeCleanup", 3, 3, send);
                                       }),
                     testing::provider("browserCaches", [&](const ScanContext& context, const Emit& send) {
                         holdUntil(reviewOff, context);
                         sendCandidates("browserCaches", 0, 2, send);
                     })});
    model->startScan();
    ASSERT_TRUE(eventually([&] { return model->scanState() == ModelScanState::scanning; }));
    // The baseline is taken before the review is turned on, to measure what it adds.
    const std::int64_t withoutReview = model->enabledProviderCount();
    reviewOff = true;
    ASSERT_TRUE(eventually([&] { return model.ended(); }));
    // Both flags are armed again for the second scan; left set, the sources would run through
    // before the review could be turned off in the middle.
    reviewOff = false;
    reviewSent = false;

    // Turning the review on starts a new scan by itself; there is no startScan call here.
    model->setAdvancedReview(true);
    EXPECT_EQ(model->scanState(), ModelScanState::scanning);
    EXPECT_EQ(model->enabledProviderCount(), withoutReview + 3);
    // Waits until the first three review candidates are out, so that turning the review off
    // happens with its source in the middle of its work.
    ASSERT_TRUE(eventually([&] { return reviewSent.load(); }));
    model->setAdvancedReview(false);
    // Only the review's control is cancelled. The scan's own control stays live, which is why
    // browserCaches can finish and the scan ends as finished, not cancelled.
    EXPECT_TRUE(model->advancedReviewControl()->isCancelled());
    EXPECT_FALSE(model->scanControl()->isCancelled());
    reviewOff = true;
    ASSERT_TRUE(eventually([&] { return model.ended(); }));

    EXPECT_EQ(model->scanState(), ModelScanState::finished);
    for (const auto& [id, candidate] : model->results().candidates) {
        EXPECT_EQ(candidate.providerID, ProviderID("browserCaches"));
    }
    // Just the two browserCaches candidates remain: the three review candidates already sent are
    // gone and the later three never got in.
    EXPECT_EQ(model->results().candidates.size(), 2u);
    EXPECT_FALSE(model->results().running.contains("hiddenHomeCleanup"));
    // The first scan already stored a summary, so its mere presence proves nothing; comparing the
    // finish times waits for the second scan's save.
    ASSERT_TRUE(eventually([&] {
        const AppSettings stored = model->settingsStore()->settings();
        return stored.lastScan && stored.lastScan->finishedAt == model->settings().lastScan->finishedAt;
    }));
    EXPECT_FALSE(model->settingsStore()->settings().scope.includeAdvancedReview);
}

TEST(AppModelScanTest, UnreadableSettingsStartNothing) {
    ScanModel model({});
    testAccess(*model.model).setSettingsProblem(L::model::settingsUnreadable());
    model->startScan();
    EXPECT_EQ(model->alert(), L::model::settingsUnreadable());
    EXPECT_EQ(model->scanState(), ModelScanState::idle);
    // The generation stays 0: the refusal comes before the results are touched, so nothing already
    // shown would be cleared.
    EXPECT_EQ(model->results().generation, 0);

    const LocalizedMessage shown = LocalizedMessage::verbatim("another alert");
    // With an alert already up, a second refused start must neither replace it nor signal a
    // change.
    model->setAlert(shown);
    QSignalSpy alerts(model.model.get(), &AppModel::alertChanged);
    model->startScan();
    EXPECT_EQ(model->alert(), shown);
    EXPECT_EQ(alerts.count(), 0);
    // No start got far enough to create a control.
    EXPECT_EQ(model->scanControl(), nullptr);
}

TEST(AppModelScanTest, AFailedSaveBringsBackTheStoredSettingsAndSaysWhy) {
    ScanModel model({});
    // The settings file cannot be replaced while a folder with something in it stands there.
    model.tree.file("home/Library/Application Support/Quillmoor/settings.json/blocker", 1);
    AppSettings changed = model->settings();
    changed.scope.lowIOMode = !changed.scope.lowIOMode;
    const bool stored = model->settingsStore()->settings().scope.lowIOMode;
    // Puts the change in the model first, as if it had already been shown, so that the failed save
    // has something to take back.
    testAccess(*model.model).setSettings(changed);
    model->saveSettings([&changed](AppSettings& settings) { settings.scope.lowIOMode = changed.scope.lowIOMode; });
    ASSERT_TRUE(eventually([&] { return model->alert().has_value(); }));
    // The model returns to what the store holds, so the interface does not go on showing a value
    // that was not saved.
    EXPECT_EQ(model->settings().scope.lowIOMode, stored);
    EXPECT_EQ(model->alert()->key, "alert.settings.saveFailed");
    // The reason is the error's own message (which the interface language renders), not its text.
    ASSERT_EQ(model->alert()->arguments().size(), 1u);
    const auto* reason = std::get_if<LocalizedMessage::Argument::Message>(&model->alert()->arguments()[0].value);
    ASSERT_TRUE(reason);
    // EISDIR is what the system reports when a file is to replace a folder. The expected message
    // is built from the same error and path, so the test does not depend on its wording.
    EXPECT_EQ(*reason->message,
              FileSystemError::fromErrno(EISDIR, model->settingsStore()->directory() + "/settings.json").message());
}

TEST(AppModelScanTest, QuickSavesReachTheFileInTheOrderTheyWereMade) {
    ScanModel model({});
    std::vector<std::string> made;
    for (int change = 0; change < 100; ++change) {
        made.push_back("/saved/" + std::to_string(change));
        // The path is captured by value, because `made` reallocates as it grows and a reference
        // into it would dangle. Each change appends instead of overwriting, so a lost, repeated or
        // swapped save shows in the final list.
        model->saveSettings(
            [path = made.back()](AppSettings& settings) { settings.scope.excludedPaths.push_back(path); });
    }
    WorkerFlow::workers().waitForDone(30'000);
    EXPECT_EQ(model->settingsStore()->settings().scope.excludedPaths, made);
    // A second store on the same folder reads the file afresh, which shows that the order is on
    // disk and not just in the first store's memory.
    EXPECT_EQ(
        SettingsStore(model->settingsStore()->directory(), model->user().homeDirectory).settings().scope.excludedPaths,
        made);
}

TEST(AppModelScanTest, ThePluginCleanersContextCarriesNoHelperNorHashCache) {
    ScanModel model({});
    const CleanupBrake brake{LocalizedMessage::verbatim("paused"), {}};
    // Set after the model was built, so the policy checked below has to reflect the brake the
    // store holds now, not the one from construction.
    model.brake->setBrake(brake);
    auto control = std::make_shared<ScanControl>();
    const ScanContext context = model->makeScanContext(control);
    // The context must carry the very control passed in, or cancelling it would not reach the work
    // done with this context.
    EXPECT_EQ(context.control, control);
    EXPECT_EQ(context.scope, model->settings().scope);
    EXPECT_EQ(context.processes, model->processInspector());
    EXPECT_EQ(context.measurer.maxMatchesRecorded, 50);
    EXPECT_EQ(context.measurer.maxDeniedRecorded, 50);
    EXPECT_EQ(context.ioBudget, model->ioBudget());
    EXPECT_EQ(context.hashCache, nullptr);
    EXPECT_EQ(context.privileged, nullptr);
    EXPECT_EQ(context.advancedReviewControl, nullptr);
    EXPECT_EQ(context.policy, RemovalPolicy{brake});
    EXPECT_EQ(context.pluginLocations, model->pluginLocations());

    const std::vector<std::string> paths = model->pluginRootPaths();
    ASSERT_FALSE(paths.empty());
    // The order matters, not just the content: the system's VST folder comes first and the CLAP
    // folder of the real home last.
    EXPECT_EQ(paths.front(), "/Library/Audio/Plug-Ins/VST");
    EXPECT_EQ(paths.back(), model->realHomeDirectory() + "/Library/Audio/Plug-Ins/CLAP");
}

}  // namespace
}  // namespace qm
