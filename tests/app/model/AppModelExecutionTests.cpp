#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <QTest>

#include "app/model/WorkerFlow.h"
#include "core/catalog/L.h"
#include "core/protection/MusicProductionProfile.h"
#include "support/DeletionMethods.h"
#include "support/PrivateMount.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/PlanTestServices.h"

namespace qm {
namespace {

std::string textOf(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::optional<PlanFlow::Done> awaitDone(const AppModel& model) {
    const auto done = [&model] { return model.flow() ? std::get_if<PlanFlow::Done>(&model.flow()->value) : nullptr; };
    if (!QTest::qWaitFor([&] { return done() != nullptr; }, 30'000)) {
        const auto* review = model.flow() ? std::get_if<PlanFlow::Review>(&model.flow()->value) : nullptr;
        ADD_FAILURE() << "the sheet shows " << (model.flow() ? model.flow()->identity() : "nothing") << " "
                      << (review && review->note ? review->note->english.str() : "") << " "
                      << model.cleanupApprovalPending();
        return std::nullopt;
    }
    return *done();
}

// Shows the plan for review, confirms it and waits for the run's outcome.
std::optional<PlanFlow::Done> confirmedRun(AppModel& model, const DeletionPlan& plan) {
    testAccess(model).setFlow(PlanFlow{PlanFlow::Review{plan}});
    model.confirmPlan(plan);
    return awaitDone(model);
}

bool scanEnds(const AppModel& model) {
    return QTest::qWaitFor(
        [&] {
            return model.scanState() == AppModel::ScanState::finished ||
                   model.scanState() == AppModel::ScanState::cancelled;
        },
        60'000);
}

// The reason of a refused or failed item; empty for any other outcome.
std::string refusalOf(const ItemOutcome& outcome) {
    if (const auto* skipped = std::get_if<ItemOutcome::Skipped>(&outcome.value)) return skipped->reason.english;
    if (const auto* failed = std::get_if<ItemOutcome::Failed>(&outcome.value)) return failed->reason.english;
    return {};
}

// A plan moving new folders of the home to the Trash as browser caches, with no review recorded.
DeletionPlan browserCacheFolders(testing::FixtureModel& fixture, const std::vector<std::string>& names) {
    const std::string home = fixture.model->user().homeDirectory;
    std::vector<PlanItem> items;
    for (const std::string& name : names) {
        fixture.tree.folder("home/" + name);
        items.push_back(testing::planItemOf(
            testing::inspectedPathCandidate(home + "/" + name, "browserCaches", {testing::trash}), testing::trash));
    }
    return testing::planOf(items);
}

struct stat statOf(const std::string& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

// The fixture home's browser cache as a scan finds it, selectable.
std::optional<Candidate> scannedCache(testing::FixtureModel& fixture) {
    AppModel& model = *fixture.model;
    fixture.tree.file("home/Library/Caches/Google/Chrome/Default/Cache/data_0", std::string(8192, 'x'));
    model.startScan();
    if (!scanEnds(model)) return std::nullopt;
    std::optional<Candidate> cache;
    for (const Candidate& candidate : model.results().current()) {
        if (candidate.providerID == ProviderID("browserCaches") && model.canSelect(candidate)) cache = candidate;
    }
    if (!cache) ADD_FAILURE() << "the scan finds the browser cache";
    return cache;
}

// Plans the candidate for the Trash, confirms the plan and waits for the outcome.
std::optional<PlanFlow::Done> trashThroughThePlan(AppModel& model, const Candidate& candidate) {
    testAccess(model).setSelection(SelectionModel{{candidate.id}});
    model.openPlanReview(testing::trash);
    const auto review = testing::awaitReview(model);
    if (!review || review->plan.items.size() != 1) {
        ADD_FAILURE() << "a plan of the one candidate";
        return std::nullopt;
    }
    model.confirmPlan(review->plan);
    EXPECT_TRUE(model.cleanupApprovalPending());
    return awaitDone(model);
}

// A fixture home goes through the model alone from scan to plan, confirmation, the engine's run
// and put back: the item comes back as the same file, and the journal and reports tell it all.
TEST(AppModelExecution, AFixtureHomeGoesFromScanToRunToPutBack) {
    auto authenticator = std::make_shared<testing::FakeAuthenticator>();
    testing::FixtureModel fixture(nullptr, [&](Dependencies& services) { services.authenticator = authenticator; });
    AppModel& model = *fixture.model;
    const std::optional<Candidate> cache = scannedCache(fixture);
    ASSERT_TRUE(cache);
    const std::string original = cache->location;
    const struct stat before = statOf(original);
    const std::optional<PlanFlow::Done> done = trashThroughThePlan(model, *cache);
    ASSERT_TRUE(done);

    EXPECT_EQ(authenticator->requests(), 1);
    EXPECT_FALSE(model.cleanupApprovalPending());
    EXPECT_EQ(model.engine(), nullptr);
    ASSERT_EQ(done->report.results.size(), 1u);
    const auto* moved = std::get_if<ItemOutcome::MovedToTrash>(&done->report.results[0].outcome.value);
    ASSERT_NE(moved, nullptr) << refusalOf(done->report.results[0].outcome);
    EXPECT_NE(statOf(moved->location).st_ino, 0u);
    EXPECT_FALSE(model.results().candidates.contains(cache->id));
    EXPECT_TRUE(model.selection().isEmpty());
    ASSERT_TRUE(done->reportURL);
    EXPECT_NE(textOf(*done->reportURL).find("\"appVersion\": \"dev\""), std::string::npos);
    // The rules the report counts are those the Protection screen counts as on (one is off at first).
    const ProtectionProfile profile = MusicProductionProfile::profile(model.user().homeDirectory);
    const auto rulesOn = std::count_if(profile.rules.begin(), profile.rules.end(),
                                       [](const ProtectionRule& rule) { return rule.isEnabled; });
    ASSERT_LT(rulesOn, static_cast<std::ptrdiff_t>(profile.rules.size()));
    EXPECT_NE(textOf(*done->reportURL).find("\"protectionRuleCount\": " + std::to_string(rulesOn)), std::string::npos);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return model.reports().size() == 1 && model.trashedItems().size() == 1; }, 30'000));
    const TrashedItem item = model.trashedItems().front();
    EXPECT_EQ(item.originalPath, original);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.putBackStates().contains(item.id()); }, 30'000));
    EXPECT_EQ(model.putBackStates().at(item.id()), PutBackState{PutBackState::Ready{}});

    model.closeFlow();
    ASSERT_TRUE(scanEnds(model)) << "closing the outcome scans again";
    model.putBack({item});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.puttingBack().empty(); }, 30'000));
    EXPECT_EQ(model.putBackStates().at(item.id()), PutBackState{PutBackState::BackInPlace{}});
    EXPECT_EQ(model.alert(), std::nullopt);
    const struct stat after = statOf(original);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_dev, before.st_dev);
    const std::string journal = textOf(model.settingsStore()->journalURL());
    for (const char* line :
         {"\"event\": \"started\"", "\"event\": \"finished\"", "\"event\": \"putBack\"", "\"result\": \"putBack\""}) {
        EXPECT_NE(journal.find(line), std::string::npos) << line << "\n" << journal;
    }
    ASSERT_TRUE(scanEnds(model));
}

// Writes to a new file at `path` until its volume takes no more.
void fillVolumeAt(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string block(64 * 1024, 'x');
    while (std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0) {
    }
    std::fclose(file);
}

// When the reports volume is full, and when it has room again: at the next read of the Put Back
// list, when the app quits, or only at its next start.
enum class ReportsVolume { filledDuringTheRun, fullBeforeTheRun, fullUntilQuitting, fullUntilTheNextStart };

// The app started again on the fixture's home: a new model on the same data folder, launched.
void restart(testing::FixtureModel& fixture, const std::function<void(Dependencies&)>& adjust) {
    fixture.model.reset();
    WorkerFlow::workers().waitForDone(30'000);
    Dependencies services = AppServices::production(
        std::nullopt, testing::fixtureOptions(fixture.tree.path("home").string(), *fixture.localizer, fixture.log));
    services.brakeStore = fixture.brake;
    adjust(services);
    fixture.model = std::make_unique<AppModel>(std::move(services));
    bool launched = false;
    fixture.model->launch({}, [&launched] { launched = true; });
    EXPECT_TRUE(QTest::qWaitFor([&launched] { return launched; }, 60'000));
}

// Makes every run's engine fill the volume of `reports` first: the engine is made once the run
// has begun and its report's room is kept, before its first item.
void fillReportsWhenTheEngineIsMade(Dependencies& services, const std::string& reports) {
    services.makeEngine = [make = services.makeEngine, &reports](ProtectionEngine protection,
                                                                 std::shared_ptr<ExecutionJournal> journal) {
        fillVolumeAt(reports + "/filler");
        return make(std::move(protection), std::move(journal));
    };
}

// Mounts a small volume of `mebibytes` MiB at the fixture's reports folder, which `reports` names.
void mountReportsVolume(testing::FixtureTree& tree, std::unique_ptr<testing::PrivateMount>& volume,
                        std::string& reports, std::size_t mebibytes) {
    reports = tree.folder("home/Library/Application Support/Quillmoor/Reports").string();
    volume.reset(new testing::PrivateMount(testing::PrivateMount::smallVolume(reports, 0, mebibytes)));
}

// Every run of these tests is authenticated, also after a restart.
void authenticateRuns(Dependencies& services) {
    services.authenticator = std::make_shared<testing::FakeAuthenticator>();
}

// A fixture model whose reports folder lies on a small volume of `mebibytes` MiB, unmounted before
// the fixture's tree goes, whatever the test's end; with `filledByTheEngine`, every run's engine
// fills it first.
struct SmallReportsVolume {
    SmallReportsVolume(std::size_t mebibytes, bool filledByTheEngine)
        : fixture(
              nullptr,
              [this, filledByTheEngine](Dependencies& services) {
                  authenticateRuns(services);
                  if (filledByTheEngine) fillReportsWhenTheEngineIsMade(services, reports);
              },
              [this, mebibytes](testing::FixtureTree& tree) { mountReportsVolume(tree, volume, reports, mebibytes); }) {
    }
    ~SmallReportsVolume() { volume.reset(); }
    SmallReportsVolume(const SmallReportsVolume&) = delete;
    SmallReportsVolume& operator=(const SmallReportsVolume&) = delete;

    std::unique_ptr<testing::PrivateMount> volume;
    std::string reports;
    testing::FixtureModel fixture;
};

// A run moves the cache to the Trash while the reports folder lies on a small volume that is full
// by the time the report is written.
void runWithFullReportsVolume(ReportsVolume when) {
    SmallReportsVolume reportsVolume(1, when == ReportsVolume::filledDuringTheRun);
    if (!reportsVolume.volume->mounted()) GTEST_SKIP() << "this machine does not allow mounting a small volume";
    testing::FixtureModel& fixture = reportsVolume.fixture;
    const std::string& reports = reportsVolume.reports;
    AppModel& model = *fixture.model;
    const std::optional<Candidate> cache = scannedCache(fixture);
    ASSERT_TRUE(cache);
    if (when != ReportsVolume::filledDuringTheRun) fillVolumeAt(reports + "/filler");
    const std::optional<PlanFlow::Done> done = trashThroughThePlan(model, *cache);
    ASSERT_TRUE(done);
    ASSERT_EQ(done->report.results.size(), 1u);
    ASSERT_TRUE(done->report.results[0].outcome.is<ItemOutcome::MovedToTrash>());

    if (when == ReportsVolume::filledDuringTheRun) {
        EXPECT_TRUE(done->reportURL) << "the room kept before the run takes the report";
        EXPECT_EQ(done->reportProblem, std::nullopt);
    } else {
        EXPECT_EQ(done->reportURL, std::nullopt);
        ASSERT_TRUE(done->reportProblem);
        EXPECT_TRUE(done->reportProblem->english.starts_with("The report of this cleanup could not be written: "))
            << done->reportProblem->english;
    }
    const auto ready = [&model] { return model.trashedItems().size() == 1 && model.readyToPutBack() == 1; };
    ASSERT_TRUE(QTest::qWaitFor(ready, 30'000)) << "Put Back still reaches the moved item";
    if (when == ReportsVolume::filledDuringTheRun) return;

    // With room again, the next read of the list writes the report, and Reports lists it; or
    // quitting does; or the next start, from the journal.
    if (when == ReportsVolume::fullBeforeTheRun) {
        ASSERT_EQ(std::remove((reports + "/filler").c_str()), 0);
        model.reloadPutBack();
        ASSERT_TRUE(QTest::qWaitFor([&model] { return model.reports().size() == 1; }, 30'000));
        ASSERT_TRUE(QTest::qWaitFor(ready, 30'000)) << "listed once, from the report written now";
        return;
    }
    if (when == ReportsVolume::fullUntilQuitting) {
        ASSERT_EQ(std::remove((reports + "/filler").c_str()), 0);
    }
    model.saveUnsavedReports();
    restart(fixture, authenticateRuns);
    if (when == ReportsVolume::fullUntilTheNextStart) {
        EXPECT_EQ(fixture.model->reports().size(), 0u) << "quitting found no room either";
        ASSERT_EQ(std::remove((reports + "/filler").c_str()), 0);
        restart(fixture, authenticateRuns);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.model->reports().size() == 1; }, 30'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.model->trashedItems().size() == 1; }, 30'000))
        << "after a restart Put Back still lists the moved item";
    EXPECT_EQ(fixture.model->trashedItems().front().originalPath, cache->location);
}

TEST(AppModelExecution, AReportsVolumeFilledDuringARunStillTakesItsReport) {
    runWithFullReportsVolume(ReportsVolume::filledDuringTheRun);
}

TEST(AppModelExecution, AReportThatCannotBeWrittenKeepsPutBackAndIsWrittenLater) {
    runWithFullReportsVolume(ReportsVolume::fullBeforeTheRun);
}

TEST(AppModelExecution, AReportThatCannotBeWrittenIsWrittenWhenTheAppQuits) {
    runWithFullReportsVolume(ReportsVolume::fullUntilQuitting);
}

TEST(AppModelExecution, AReportThatCannotBeWrittenBeforeQuittingIsWrittenAtTheNextStart) {
    runWithFullReportsVolume(ReportsVolume::fullUntilTheNextStart);
}

// A run of 1,000 items with long paths, the reports volume filled by another program once the
// run's room is kept: the report, far longer than a room of a fixed size per item, is written all
// the same, and after a restart Put Back lists the item the run moved (the browser cache; the
// other items were never reviewed, so the engine refuses them, each with its result).
TEST(AppModelExecution, ALongRunsReportIsWrittenOnAFilledVolumeAndListedAfterARestart) {
    SmallReportsVolume reportsVolume(64, true);
    if (!reportsVolume.volume->mounted()) GTEST_SKIP() << "this machine does not allow mounting a small volume";
    testing::FixtureModel& fixture = reportsVolume.fixture;
    const std::optional<Candidate> cache = scannedCache(fixture);
    ASSERT_TRUE(cache);
    testAccess(*fixture.model).setSelection(SelectionModel{{cache->id}});
    fixture.model->openPlanReview(testing::trash);
    const auto review = testing::awaitReview(*fixture.model);
    ASSERT_TRUE(review && review->plan.items.size() == 1);
    const std::string deep = "deep/" + std::string(200, 'd') + "/" + std::string(200, 'e') + "/";
    std::vector<std::string> names;
    for (int index = 1; index < 1000; ++index) names.push_back(deep + std::to_string(index) + std::string(180, 'n'));
    std::vector<PlanItem> items = browserCacheFolders(fixture, names).items;
    items.insert(items.begin(), review->plan.items.front());
    const std::optional<PlanFlow::Done> done = confirmedRun(*fixture.model, testing::planOf(std::move(items)));
    ASSERT_TRUE(done);
    ASSERT_EQ(done->report.results.size(), 1000u);
    ASSERT_TRUE(done->report.results[0].outcome.is<ItemOutcome::MovedToTrash>())
        << refusalOf(done->report.results[0].outcome);
    EXPECT_TRUE(done->reportURL);
    EXPECT_EQ(done->reportProblem, std::nullopt);

    restart(fixture, authenticateRuns);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.model->trashedItems().size() == 1; }, 60'000))
        << fixture.model->trashedItems().size();
    EXPECT_EQ(fixture.model->trashedItems().front().originalPath, cache->location);
    EXPECT_EQ(fixture.model->reports().size(), 1u);
}

// The brake the engine's thread sees once, then lifted: the store's answers as a status document
// that pauses a source for a moment would give them.
class MomentaryBrakeStore final : public CleanupBrakeStoring {
public:
    std::optional<CleanupBrake> brake() const override {
        if (std::this_thread::get_id() == testThread_) return std::nullopt;
        if (shown_.exchange(true)) return std::nullopt;
        return CleanupBrake{.sources = {{"browserCaches", LocalizedMessage::verbatim("Paused for a moment.")}}};
    }
    void start() override {}
    void setOnRulesChange(std::function<void()>) override {}
    void refreshIfStale() override {}
    void appActivated() override {}

private:
    const std::thread::id testThread_ = std::this_thread::get_id();
    mutable std::atomic<bool> shown_ = false;
};

// A brake for a source seen during a run keeps stopping that source's later items, even once the
// store lifts it; the report carries "dev" for an app without a version.
TEST(AppModelExecution, ABrakeSeenMidRunStopsTheSourcesLaterItems) {
    testing::FixtureModel fixture(nullptr, [](Dependencies& services) {
        services.authenticator = std::make_shared<testing::FakeAuthenticator>();
        services.brakeStore = std::make_shared<MomentaryBrakeStore>();
    });
    AppModel& model = *fixture.model;
    const DeletionPlan plan = browserCacheFolders(fixture, {"first", "second"});
    const auto done = confirmedRun(model, plan);
    ASSERT_TRUE(done);

    ASSERT_EQ(done->report.results.size(), 2u);
    for (const ItemResult& result : done->report.results) {
        EXPECT_EQ(refusalOf(result.outcome), "Paused for a moment. Nothing was removed.") << result.id.rawValue;
    }
}

// After a Plugin Cleaner plan the page is told: nothing moved, both items not moved, and no
// report location when the reports folder cannot be written.
TEST(AppModelExecution, APluginRunTellsThePageEvenWithoutAReport) {
    testing::FixtureModel fixture(nullptr, [](Dependencies& services) {
        services.authenticator = std::make_shared<testing::FakeAuthenticator>();
    });
    AppModel& model = *fixture.model;
    std::filesystem::create_directories(std::filesystem::path(model.settingsStore()->reportsDirectory()).parent_path());
    std::ofstream(model.settingsStore()->reportsDirectory()) << "a file where the folder goes";
    // Never reviewed, so the engine refuses both at once.
    const DeletionPlan plan = browserCacheFolders(fixture, {"one", "two"});
    testAccess(model).setPlanWorkflow(PlanWorkflow::pluginCleaner);
    const auto done = confirmedRun(model, plan);
    ASSERT_TRUE(done);

    EXPECT_EQ(done->reportURL, std::nullopt);
    EXPECT_EQ(fixture.plugins->runResults, std::vector<std::vector<CandidateID>>{{}});
    EXPECT_EQ(fixture.plugins->selectionClears, 1);
    EXPECT_EQ(fixture.plugins->lastRun, (PluginLastRun{.moved = 0, .notMoved = 2, .reportURL = std::nullopt}));
}

// The sheet's stages change the flow (running, then done) and each step of the run only its
// progress, so what follows the flow is not refreshed item by item; a second Confirm while the
// first is pending starts no second run.
TEST(AppModelExecution, ARunTellsItsStepsApartFromItsStages) {
    testing::FixtureModel fixture(nullptr, [](Dependencies& services) {
        services.authenticator = std::make_shared<testing::FakeAuthenticator>();
    });
    AppModel& model = *fixture.model;
    const DeletionPlan plan = browserCacheFolders(fixture, {"one", "two", "three"});
    testAccess(model).setFlow(PlanFlow{PlanFlow::Review{plan}});
    std::vector<std::string> stages;
    QObject::connect(&model, &AppModel::flowChanged,
                     [&] { stages.push_back(model.flow() ? model.flow()->identity() : "none"); });
    std::size_t resultsShown = 0;
    QObject::connect(&model, &AppModel::runProgressChanged,
                     [&] { resultsShown = std::get<PlanFlow::Running>(model.flow()->value).progress.results.size(); });
    int engines = 0;
    QObject::connect(&model, &AppModel::engineChanged, [&] { engines += model.engine() != nullptr ? 1 : 0; });

    model.confirmPlan(plan);
    model.confirmPlan(plan);
    const auto done = awaitDone(model);
    ASSERT_TRUE(done);

    EXPECT_EQ(stages, (std::vector<std::string>{"running-" + plan.id.text(), "done-" + plan.id.text()}));
    EXPECT_EQ(resultsShown, 3u) << "every item reached the sheet before the outcome";
    EXPECT_EQ(engines, 1);
}

// Cancel Remaining pressed while the run's engine is still being made stops the run: no item is
// attempted but, at most, the one the engine had begun.
TEST(AppModelExecution, CancelBeforeTheEngineExistsStillStopsTheRun) {
    testing::FixtureModel fixture(nullptr, [](Dependencies& services) {
        services.authenticator = std::make_shared<testing::FakeAuthenticator>();
    });
    AppModel& model = *fixture.model;
    const DeletionPlan plan = browserCacheFolders(fixture, {"one", "two", "three"});
    bool cancelledBeforeEngine = false;
    QObject::connect(&model, &AppModel::flowChanged, [&] {
        const bool running = model.flow() && std::holds_alternative<PlanFlow::Running>(model.flow()->value);
        if (running && model.engine() == nullptr && !std::exchange(cancelledBeforeEngine, true))
            model.cancelRemaining();
    });
    const auto done = confirmedRun(model, plan);
    ASSERT_TRUE(done);

    ASSERT_TRUE(cancelledBeforeEngine);
    EXPECT_TRUE(done->report.wasCancelled);
    const auto cancelled =
        std::count_if(done->report.results.begin(), done->report.results.end(),
                      [](const ItemResult& result) { return result.outcome.is<ItemOutcome::Cancelled>(); });
    EXPECT_GE(cancelled, 2);
}

// An engine that cannot be made ends the run before its first item: each item fails with why,
// nothing is removed, and the outcome does not read as cancelled.
TEST(AppModelExecution, AnEngineThatCannotBeMadeFailsEachItemWithWhy) {
    testing::FixtureModel fixture(nullptr, [](Dependencies& services) {
        services.authenticator = std::make_shared<testing::FakeAuthenticator>();
        services.makeEngine = [](ProtectionEngine,
                                 std::shared_ptr<ExecutionJournal>) -> std::shared_ptr<ExecutionEngine> {
            throw std::runtime_error("journal gone");
        };
    });
    AppModel& model = *fixture.model;
    const DeletionPlan plan = browserCacheFolders(fixture, {"one", "two"});
    const auto done = confirmedRun(model, plan);
    ASSERT_TRUE(done);

    EXPECT_FALSE(done->report.wasCancelled);
    ASSERT_EQ(done->report.results.size(), 2u);
    for (const ItemResult& result : done->report.results) EXPECT_EQ(refusalOf(result.outcome), "journal gone");
    EXPECT_TRUE(std::filesystem::exists(fixture.tree.path("home/one")));
    EXPECT_TRUE(std::filesystem::exists(fixture.tree.path("home/two")));
    EXPECT_FALSE(model.cleanupApprovalPending());
}

// The plan is checked once more when its engine is made: what made it unfit while the engine was
// being made sends it back to review with that check's note, and its engine never runs.
TEST(AppModelExecution, APlanThatBecameUnfitWhileItsEngineWasMadeNeverRuns) {
    const struct Case {
        const char* name;
        std::function<void(testing::FixtureModel&)> meanwhile;
        std::optional<LocalizedMessage> note;
    } cases[] = {
        {"settings unreadable",
         [](testing::FixtureModel& fixture) {
             testAccess(*fixture.model).setSettingsProblem(L::model::settingsUnreadable());
         },
         L::model::settingsUnreadable()},
        {"brake",
         [](testing::FixtureModel& fixture) {
             fixture.brake->setBrake(CleanupBrake{L::cleanupBrake::wholeReason(), {}});
         },
         std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        auto making = std::make_shared<std::atomic<bool>>(false);
        testing::FixtureModel fixture(nullptr, [&](Dependencies& services) {
            services.authenticator = std::make_shared<testing::FakeAuthenticator>();
            services.makeEngine = [inner = services.makeEngine, released, making](
                                      ProtectionEngine protection, std::shared_ptr<ExecutionJournal> journal) {
                making->store(true);
                released.wait();
                return inner(std::move(protection), std::move(journal));
            };
        });
        AppModel& model = *fixture.model;
        const DeletionPlan plan = browserCacheFolders(fixture, {"one", "two"});
        int engines = 0;
        QObject::connect(&model, &AppModel::engineChanged, [&] { engines += model.engine() != nullptr ? 1 : 0; });
        testAccess(model).setFlow(PlanFlow{PlanFlow::Review{plan}});
        model.confirmPlan(plan);
        EXPECT_TRUE(QTest::qWaitFor([&] { return making->load(); }, 30'000));
        test.meanwhile(fixture);
        release.set_value();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.cleanupApprovalPending(); }, 30'000));

        EXPECT_EQ(model.flow(), (PlanFlow{PlanFlow::Review{plan, test.note}}));
        EXPECT_EQ(engines, 0);
        EXPECT_TRUE(std::filesystem::exists(fixture.tree.path("home/one")));
    }
}

// Closing the outcome starts a new scan of its list; closing any other sheet starts nothing.
TEST(AppModelExecution, ClosingTheOutcomeScansItsListAgain) {
    const DeletionPlan plan = testing::planOf({});
    const struct Case {
        PlanFlow flow;
        PlanWorkflow workflow;
        bool mainScan;
        int pluginScans;
    } cases[] = {
        {{PlanFlow::Done{ExecutionReport{}, std::make_shared<const DeletionPlan>(plan)}},
         PlanWorkflow::roomfind,
         true,
         0},
        {{PlanFlow::Done{ExecutionReport{}, std::make_shared<const DeletionPlan>(plan)}},
         PlanWorkflow::pluginCleaner,
         false,
         1},
        {{PlanFlow::Review{plan}}, PlanWorkflow::roomfind, false, 0},
        {{PlanFlow::Preparing{2}}, PlanWorkflow::pluginCleaner, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flow.identity());
        testing::FixtureModel fixture;
        testAccess(*fixture.model).setPlanWorkflow(c.workflow);
        testAccess(*fixture.model).setFlow(c.flow);
        fixture.model->closeFlow();
        EXPECT_EQ(fixture.model->flow(), std::nullopt);
        EXPECT_EQ(fixture.model->scanState() != AppModel::ScanState::idle, c.mainScan);
        EXPECT_EQ(fixture.plugins->scans, c.pluginScans);
        if (c.mainScan) {
            ASSERT_TRUE(scanEnds(*fixture.model));
        }
    }
}

}  // namespace
}  // namespace qm
