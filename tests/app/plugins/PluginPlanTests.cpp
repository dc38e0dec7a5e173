#include <gtest/gtest.h>

#include <QTest>

#include "app/model/AppModel.h"
#include "app/plugins/PluginCleanerModel.h"
#include "core/catalog/L.h"
#include "tests/app/plugins/PluginTestHome.h"

namespace qm {
namespace {

// A home with two plug-ins, scanned, both ticked, under choices that let every format go.
struct TickedHome {
    testing::PluginTestHome home;
    AppModel& model = home.model();
    PluginCleanerModel& cleaner = *home.cleaner;

    TickedHome() {
        home.releaseEveryFormat();
        home.addBundle(PluginFormat::vst3, "Synth");
        home.addBundle(PluginFormat::clap, "Delay");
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
};

TEST(PluginPlan, TheSelectionIsPlannedForTheTrashWhateverTheDefaultMethod) {
    TickedHome ticked;
    AppSettings settings = ticked.model.settings();
    settings.defaultMethod = DeletionMethod{DeletionMethod::PermanentDelete{}};
    ticked.model.setSettings(settings);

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
    ticked.model.setFlow(std::nullopt);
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
    ticked.model.setPluginPlanReview(PluginPlanReview{Uuid::random(), 7});
    EXPECT_EQ(ticked.model.pluginPlanProblem(DeletionPlan{}), std::nullopt);

    // Another sheet open, or a plug-in scan running: nothing happens.
    const PlanFlow mainList{PlanFlow::Review{DeletionPlan{}}};
    ticked.model.setPlanWorkflow(PlanWorkflow::roomfind);
    ticked.model.setFlow(mainList);
    ticked.model.openPluginPlanReview();
    EXPECT_EQ(ticked.model.flow(), mainList);
    EXPECT_EQ(ticked.model.planWorkflow(), PlanWorkflow::roomfind);
    ticked.model.setFlow(std::nullopt);
    ticked.cleaner.scan();
    ticked.model.openPluginPlanReview();
    EXPECT_EQ(ticked.model.flow(), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ticked.cleaner.isScanning(); }, 30'000));
}

}  // namespace
}  // namespace qm
