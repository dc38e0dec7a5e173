/*
 * Checks the model's plain state: which setters signal, how alerts are put together and
 * translated, what changing screens does to focus and plug-in scans, and how filters and plan
 * sheets are identified. The tests share nothing; those that need a model build their own, and the
 * last two work on values alone. Where signals are counted, the spies are attached after the
 * set-up, because the counts are exact.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QSignalSpy>

#include "app/model/AppModel.h"
#include "core/catalog/L.h"
#include "core/execution/PutBackState.h"
#include "support/FixtureTree.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/model/ModelTestServices.h"

namespace qm {
namespace {

// Makes a message that can be translated by its key, with the English text to fall back on and no
// arguments.
LocalizedMessage keyed(std::string key, std::string english) {
    return LocalizedMessage(std::move(key), std::move(english), {});
}

TEST(AppModelStateTest, EqualValuesAreSilentSaveForTheFieldsThatAlwaysTell) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    QSignalSpy filter(&model, &AppModel::filterChanged);
    QSignalSpy search(&model, &AppModel::searchChanged);
    QSignalSpy results(&model, &AppModel::resultsChanged);
    QSignalSpy control(&model, &AppModel::scanControlChanged);
    QSignalSpy gate(&model, &AppModel::putBackGateChanged);

    // Relies on a new model starting with this filter and an empty search, so neither call changes
    // anything.
    model.setFilter(ClassFilter::all);
    model.setSearch("");
    // Results and scan control signal even when handed back their own value, so a listener cannot
    // take their signals as proof of a difference.
    testAccess(model).setResults(model.results());
    testAccess(model).setScanControl(model.scanControl());
    // The same pointer again is silent; gates are told apart by identity, as the new gate below
    // shows.
    testAccess(model).setPutBackGate(model.putBackGate());
    EXPECT_EQ(filter.count(), 0);
    EXPECT_EQ(search.count(), 0);
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(control.count(), 1);
    EXPECT_EQ(gate.count(), 0);

    model.setFilter(ClassFilter::personal);
    model.setSearch("cache");
    testAccess(model).setPutBackGate(std::make_shared<ReadGate>());  // a new gate, though equal in state
    EXPECT_EQ(filter.count(), 1);
    EXPECT_EQ(search.count(), 1);
    EXPECT_EQ(gate.count(), 1);
}

TEST(AppModelStateTest, TheSameAlertAgainEmptiesOnlyItsParts) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    model.setAlert(LocalizedMessage::verbatim("Done."));
    QSignalSpy alert(&model, &AppModel::alertChanged);
    QSignalSpy parts(&model, &AppModel::alertPartsChanged);

    // An equal alert does not signal as an alert, but it still resets the parts and tells of that.
    // A listener to alertChanged alone would miss the repeat.
    model.setAlert(LocalizedMessage::verbatim("Done."));

    EXPECT_EQ(alert.count(), 0);
    EXPECT_EQ(parts.count(), 1);
}

TEST(AppModelStateTest, ComposedAlertsRenderTheirPartsInTheInterfaceLanguage) {
    // Only the first key has a translation, so the second part shows the fallback to English.
    testing::FixtureModel fixture(testing::koreanLocalizer({{"test.first", "첫째"}}));
    AppModel& model = *fixture.model;
    EXPECT_FALSE(model.alertText());

    // Each part carries the text that follows it: "A", a blank line, "B" and nothing.
    testAccess(model).setAlertParts({{keyed("test.first", "A"), "\n\n"}, {keyed("test.second", "B"), ""}});

    // The alert itself holds the joined English text; only alertText renders the parts in the
    // interface language.
    EXPECT_EQ(model.alert(), LocalizedMessage::verbatim("A\n\nB"));
    EXPECT_EQ(model.alertText(), "첫째\n\nB");
    // Clearing the alert must empty the parts too, or the old composed text could still be
    // rendered.
    model.setAlert(std::nullopt);
    EXPECT_TRUE(model.alertParts().empty());
    EXPECT_FALSE(model.alertText());
}

TEST(AppModelStateTest, OnlyItemsReadAsReadyCountForPutBack) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    auto item = [](const char* candidate) {
        TrashedItem trashed;
        trashed.reportID = Uuid::random();
        trashed.candidateID = CandidateID{candidate};
        return trashed;
    };
    const TrashedItem ready = item("ready"), notRead = item("notRead"), changed = item("changed");
    testAccess(model).setTrashedItems({ready, notRead, changed});
    // One item has no entry and another has an entry that is not ready, so one of three counts.
    testAccess(model).setPutBackStates(
        {{ready.id(), PutBackState{PutBackState::Ready{}}}, {changed.id(), PutBackState{PutBackState::Changed{}}}});

    EXPECT_EQ(model.readyToPutBack(), 1);
}

TEST(AppModelStateTest, MovingBetweenScreensDropsTheFocusAndScansPlugInsOnTheFirstVisit) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    model.setFocused("row");
    // Overview is the screen a new model shows, so this is no move and the focus stays.
    model.setSidebar(SidebarItem::overview);
    EXPECT_EQ(model.focused(), "row");  // the screen already shown

    model.setSidebar(SidebarItem::pluginCleaner);
    EXPECT_FALSE(model.focused());
    EXPECT_EQ(fixture.plugins->scans, 1);

    // Choosing the screen already shown is not a new visit and starts no scan.
    model.setSidebar(SidebarItem::pluginCleaner);
    model.setSidebar(SidebarItem::overview);
    fixture.plugins->lastScanEnded = Timestamp{};
    model.setSidebar(SidebarItem::pluginCleaner);  // its scan has ended: no new one
    model.setSidebar(SidebarItem::overview);
    // With no ended scan on record, only scanAllowed is left to hold back a second scan; the visit
    // before tested the other condition alone.
    fixture.plugins->lastScanEnded.reset();
    fixture.plugins->scanAllowed = false;
    model.setSidebar(SidebarItem::pluginCleaner);  // a scan runs or a plan is open
    EXPECT_EQ(fixture.plugins->scans, 1);
}

TEST(AppModelStateTest, FindFocusesTheShownScreensSearchField) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    QSignalSpy request(&model, &AppModel::searchFocusRequestChanged);

    model.focusSearch();
    EXPECT_EQ(model.searchFocusRequest(), 1);
    model.setSidebar(SidebarItem::pluginCleaner);
    // The plug-in screen has its own search field: the request goes there, and the model's own
    // counter stays at one.
    model.focusSearch();
    EXPECT_EQ(fixture.plugins->focusRequests, 1);
    model.setSidebar(SidebarItem::spotlight);
    EXPECT_FALSE(model.canFocusSearch());
    // No chosen screen still counts as searchable, but an open plan then blocks the search.
    model.setSidebar(std::nullopt);
    EXPECT_TRUE(model.canFocusSearch());
    testAccess(model).setFlow(PlanFlow{PlanFlow::Preparing{3}});
    EXPECT_FALSE(model.canFocusSearch());
    // A refused request must change nothing, so both counts below are still one from the first
    // call.
    model.focusSearch();

    EXPECT_EQ(request.count(), 1);
    EXPECT_EQ(model.searchFocusRequest(), 1);
}

TEST(AppModelStateTest, ClassFiltersAreMadeFromTheirExactTitles) {
    // Each filter must survive the trip to its raw title and back.
    for (ClassFilter filter : allClassFilters) EXPECT_EQ(classFilterFromRaw(rawValue(filter)), filter);
    EXPECT_EQ(classFilterFromRaw("Review first"), ClassFilter::reviewFirst);
    // Titles match exactly: a change of case, a leading space, an empty text or an unknown title
    // gives no filter.
    for (const char* other : {"review first", "Review First", " Review first", "", "Recreatable"}) {
        EXPECT_FALSE(classFilterFromRaw(other)) << other;
    }
}

TEST(AppModelStateTest, APlanSheetKeepsItsIdentityAcrossCountsAndNamesThePlan) {
    DeletionPlan plan;
    plan.id = Uuid::random();
    // The count is left out of the identity, so going from 1 to 7 does not look like a different
    // sheet.
    EXPECT_EQ(PlanFlow{PlanFlow::Preparing{1}}.identity(), PlanFlow{PlanFlow::Preparing{7}}.identity());
    // From here on the identity is the stage followed by the plan's id, so it changes with the
    // stage as well as with the plan.
    EXPECT_EQ(PlanFlow{PlanFlow::Review{plan}}.identity(), "review-" + plan.id.text());
    EXPECT_EQ(PlanFlow{PlanFlow::Running{ExecutionProgress{std::make_shared<const DeletionPlan>(plan)}}}.identity(),
              "running-" + plan.id.text());
    ExecutionReport report;
    // The report and the plan carry the same id, as they describe one run.
    report.planID = plan.id;
    EXPECT_EQ((PlanFlow{PlanFlow::Done{report, std::make_shared<const DeletionPlan>(plan)}}.identity()),
              "done-" + plan.id.text());
}

}  // namespace
}  // namespace qm
