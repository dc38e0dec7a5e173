#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include <QTest>

#include "app/model/AppModel.h"
#include "app/plugins/PluginCleanerModel.h"
#include "core/catalog/L.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/plugins/PluginTestHome.h"

namespace qm {
namespace {

// A home with two plug-ins, scanned, both ticked, under choices that let every format go; the
// user check always passes.
struct TickedHome {
    std::shared_ptr<testing::FakeAuthenticator> authenticator = std::make_shared<testing::FakeAuthenticator>();
    testing::PluginTestHome home{[this](Dependencies& services) { services.authenticator = authenticator; }};
    AppModel& model = home.model();
    PluginCleanerModel& cleaner = *home.cleaner;
    std::filesystem::path synth;
    std::filesystem::path delay;

    TickedHome() {
        home.releaseEveryFormat();
        synth = home.addBundle(PluginFormat::vst3, "Synth");
        delay = home.addBundle(PluginFormat::clap, "Delay");
        EXPECT_TRUE(home.scanAndWait());
        cleaner.setAllSelected(PluginFormat::vst3, true);
        cleaner.setAllSelected(PluginFormat::clap, true);
        EXPECT_EQ(cleaner.selectedIds().size(), 2U);
    }

    // Opens the plan sheet and waits for the plan under review.
    std::optional<DeletionPlan> reviewedPlan() {
        model.openPluginPlanReview();
        const bool built = QTest::qWaitFor(
            [this] { return model.flow() && std::holds_alternative<PlanFlow::Review>(model.flow()->value); }, 30'000);
        if (!built) return std::nullopt;
        return std::get<PlanFlow::Review>(model.flow()->value).plan;
    }

    std::optional<LocalizedMessage> note() const {
        return model.flow() ? std::get<PlanFlow::Review>(model.flow()->value).note : std::nullopt;
    }

    // Confirms the plan and waits for the outcome of its run.
    std::optional<PlanFlow::Done> run(const DeletionPlan& plan) {
        model.confirmPlan(plan);
        const auto done = [this] { return model.flow() ? std::get_if<PlanFlow::Done>(&model.flow()->value) : nullptr; };
        if (!QTest::qWaitFor([&] { return done() != nullptr; }, 30'000)) return std::nullopt;
        return *done();
    }
};

struct stat statOfBundle(const std::filesystem::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

TEST(PluginPlan, TheSelectionIsPlannedForTheTrashWhateverTheDefaultMethod) {
    TickedHome ticked;
    AppSettings settings = ticked.model.settings();
    settings.defaultMethod = DeletionMethod{DeletionMethod::PermanentDelete{}};
    testAccess(ticked.model).setSettings(settings);

    const auto plan = ticked.reviewedPlan();
    ASSERT_TRUE(plan);
    EXPECT_EQ(ticked.model.planWorkflow(), PlanWorkflow::pluginCleaner);
    EXPECT_TRUE(plan->rejected.empty());
    ASSERT_EQ(plan->items.size(), 2U);
    for (const PlanItem& item : plan->items) {
        EXPECT_EQ(item.method, DeletionMethod{DeletionMethod::MoveToTrash{}});
        EXPECT_TRUE(item.pluginKeepContext);
    }
    EXPECT_EQ(ticked.model.pluginPlanReview(), (PluginPlanReview{plan->id, ticked.cleaner.generation()}));
    EXPECT_EQ(ticked.model.pluginPlanProblem(*plan), std::nullopt);
    EXPECT_FALSE(ticked.cleaner.canScan());

    // Asking for permanent removal leaves the plan as it is, with a note.
    ticked.model.setRemovalMethod(*plan, DeletionMethod{DeletionMethod::PermanentDelete{}});
    EXPECT_EQ(ticked.model.flow(), (PlanFlow{PlanFlow::Review{*plan, L::model::planNotePluginsTrashOnly()}}));
}

TEST(PluginPlan, APlanFromAnEarlierPluginScanIsRefused) {
    TickedHome ticked;
    const auto plan = ticked.reviewedPlan();
    ASSERT_TRUE(plan);
    testAccess(ticked.model).setFlow(std::nullopt);
    ASSERT_TRUE(ticked.home.scanAndWait());

    EXPECT_TRUE(ticked.model.refusePlan(*plan));
    EXPECT_EQ(ticked.model.flow(), (PlanFlow{PlanFlow::Review{*plan, L::model::planNotePluginEarlierScan()}}));
    EXPECT_TRUE(ticked.model.refuseStalePluginPlan(*plan));
}

TEST(PluginPlan, APlanJudgedUnderOtherHostChoicesIsRefused) {
    TickedHome ticked;
    const auto plan = ticked.reviewedPlan();
    ASSERT_TRUE(plan);
    ticked.cleaner.setOtherHost(true);

    EXPECT_EQ(ticked.model.pluginPlanProblem(*plan), L::model::planNoteDawChoicesChanged());
    EXPECT_TRUE(ticked.model.refuseStalePluginPlan(*plan));
    EXPECT_EQ(ticked.note(), L::model::planNoteDawChoicesChanged());
    ticked.cleaner.setOtherHost(false);
    EXPECT_FALSE(ticked.model.refuseStalePluginPlan(*plan));
}

TEST(PluginPlan, OtherPlansAndBusyMomentsAreLeftAlone) {
    TickedHome ticked;
    // A plan without plug-in items passes whatever plan was built last.
    testAccess(ticked.model).setPluginPlanReview(PluginPlanReview{Uuid::random(), 7});
    EXPECT_EQ(ticked.model.pluginPlanProblem(DeletionPlan{}), std::nullopt);

    // Another sheet open, or a plug-in scan running: nothing happens.
    const PlanFlow mainList{PlanFlow::Review{DeletionPlan{}}};
    testAccess(ticked.model).setPlanWorkflow(PlanWorkflow::roomfind);
    testAccess(ticked.model).setFlow(mainList);
    ticked.model.openPluginPlanReview();
    EXPECT_EQ(ticked.model.flow(), mainList);
    EXPECT_EQ(ticked.model.planWorkflow(), PlanWorkflow::roomfind);
    testAccess(ticked.model).setFlow(std::nullopt);
    ticked.cleaner.scan();
    ticked.model.openPluginPlanReview();
    EXPECT_EQ(ticked.model.flow(), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ticked.cleaner.isScanning(); }, 30'000));
}

// Ticked plug-ins go to the Trash through the model's run on the real engine: the page forgets the
// moved bundles, keeps the one that changed since the review, empties its ticks and sums the run
// up; put back, each bundle is again the same folder.
TEST(PluginPlan, ARunMovesTheTickedBundlesToTheTrashAndTheyComeBack) {
    TickedHome ticked;
    const std::filesystem::path changed = ticked.home.addBundle(PluginFormat::vst3, "Changed");
    ASSERT_TRUE(ticked.home.scanAndWait());
    ticked.cleaner.setAllSelected(PluginFormat::vst3, true);
    ticked.cleaner.setAllSelected(PluginFormat::clap, true);
    const auto plan = ticked.reviewedPlan();
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->items.size(), 3U);
    ticked.home.tree().file(
        std::filesystem::path(changed).lexically_relative(ticked.home.tree().path()) / "Contents/Resources/new.txt",
        "new");
    const struct stat synthBefore = statOfBundle(ticked.synth);
    const struct stat delayBefore = statOfBundle(ticked.delay);

    const auto done = ticked.run(*plan);
    ASSERT_TRUE(done);
    EXPECT_EQ(ticked.authenticator->requests(), 1);
    ASSERT_TRUE(done->reportURL);
    EXPECT_TRUE(done->reportURL->ends_with(".json"));
    EXPECT_EQ(done->report.succeeded(), 2);
    EXPECT_FALSE(std::filesystem::exists(ticked.synth));
    EXPECT_TRUE(std::filesystem::exists(changed));
    EXPECT_EQ(ticked.cleaner.bundles().size(), 1U);
    EXPECT_TRUE(ticked.cleaner.bundles().contains(CandidateID{"path:" + changed.string()}));
    EXPECT_TRUE(ticked.cleaner.selectedIds().empty());
    EXPECT_EQ(ticked.cleaner.lastRun(),
              (PluginCleanerModel::LastRun{.moved = 2, .notMoved = 1, .reportURL = done->reportURL}));

    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked.model.trashedItems().size() == 2; }, 30'000));
    const std::vector<TrashedItem> trashed = ticked.model.trashedItems();
    ticked.model.closeFlow();
    EXPECT_EQ(ticked.cleaner.lastRun(), std::nullopt) << "closing the outcome scans the plug-ins again";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ticked.cleaner.isScanning(); }, 30'000));
    ticked.model.putBack(trashed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked.model.puttingBack().empty(); }, 30'000));
    EXPECT_EQ(ticked.model.alert(), std::nullopt);
    for (const TrashedItem& item : trashed) {
        EXPECT_EQ(ticked.model.putBackStates().at(item.id()), PutBackState{PutBackState::BackInPlace{}}) << item.name;
    }
    for (const auto& [path, before] : {std::pair{ticked.synth, synthBefore}, std::pair{ticked.delay, delayBefore}}) {
        const struct stat after = statOfBundle(path);
        EXPECT_EQ(after.st_ino, before.st_ino) << path;
        EXPECT_EQ(after.st_dev, before.st_dev) << path;
    }
}

// The run checks each plug-in under the keep context of the plan's own plug-in scan: once another
// scan has begun, or for a plan the page did not build last, there is none to move it under.
TEST(PluginPlan, ARunFindsNoKeepContextOnceAnotherPluginScanBegan) {
    TickedHome ticked;
    const auto plan = ticked.reviewedPlan();
    ASSERT_TRUE(plan);
    const auto context = ticked.model.livePluginContext(*plan);
    EXPECT_EQ(context(), PlanKeepContext::from(ticked.cleaner.keepContext()));
    EXPECT_EQ(ticked.model.livePluginContext(DeletionPlan{})(), std::nullopt);

    testAccess(ticked.model).setFlow(std::nullopt);
    ticked.cleaner.scan();
    EXPECT_EQ(context(), std::nullopt);
    EXPECT_EQ(ticked.model.livePluginContext(*plan)(), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ticked.cleaner.isScanning(); }, 30'000));
}

}  // namespace
}  // namespace qm
