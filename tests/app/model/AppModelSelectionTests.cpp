/*
 * Checks how the app model's selection answers to cleanup brakes, item classes, stale marks and an
 * unreadable exclusion list. The tests fill a fixture model with named candidates and use
 * testAccess to write the selection, scan state or flow directly, which reaches states the public
 * calls would refuse. They then read back the selection, the group mark or the blocker message.
 * Adding is refused where canSelect is false, while taking items out is expected to work even
 * then.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QSignalSpy>

#include "app/model/AppModel.h"
#include "core/catalog/L.h"
#include "support/qt/AppModelTestAccess.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"

namespace qm {
namespace {

// With wholeVersion set the pause covers every candidate, although the sources list is empty.
CleanupBrake wholeVersionBrake() {
    return CleanupBrake{.wholeVersion = LocalizedMessage::verbatim("Paused."), .sources = {}};
}

TEST(AppModelSelectionTest, UnderAWholeVersionBrakeNothingIsSelectableYetDeselectingWorks) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    // One item is recommended so that selectRecommended would have something to add if it ignored
    // the brake.
    const auto candidates = testing::addToResults(model, {{.name = "a", .recommended = true}, {.name = "b"}});
    model.toggleSelection(candidates[0]);
    ASSERT_TRUE(model.selection().contains(candidates[0].id));

    // A lifted brake must not bring anything back: pruning runs when the store's rules change.
    testAccess(*fixture.model).setSelection(SelectionModel{{candidates[0].id, candidates[1].id}});
    // A brake on a single source leaves both selected items in place, so pruning weighs what the
    // brake covers instead of clearing everything.
    fixture.brake->setBrake(
        CleanupBrake{.wholeVersion = std::nullopt, .sources = {{"installers", LocalizedMessage::verbatim("Held.")}}});
    EXPECT_EQ(model.selection().selected.size(), 2U);
    // Exactly one: the toggle and the direct write above must not refresh the plug-ins, only the
    // brake change does.
    EXPECT_EQ(fixture.plugins->selectableRefreshes, 1);

    // Attached after the direct write, so it counts only what the next brake and the later calls
    // cause. Dropping two items at once gives one signal.
    QSignalSpy changed(&model, &AppModel::selectionChanged);
    fixture.brake->setBrake(wholeVersionBrake());
    EXPECT_TRUE(model.selection().isEmpty());
    EXPECT_EQ(changed.count(), 1);

    for (const Candidate& candidate : candidates) EXPECT_FALSE(model.canSelect(candidate));
    // Three ways of adding are tried on an empty selection. One that skipped the brake would leave
    // an item selected or raise a second signal.
    model.toggleSelection(candidates[0]);
    model.selectRecommended(std::nullopt);
    model.setGroupSelected(model.groups(true)[0], true);
    EXPECT_TRUE(model.selection().isEmpty());
    EXPECT_EQ(changed.count(), 1);  // nothing changed, nobody told
    // The mark is absent, which differs from CheckboxMark::off: a group with nothing selectable
    // has no state to show.
    EXPECT_FALSE(model.groupMark(model.groups(true)[0]));

    // The direct write puts an item in that toggling could not add under the brake; toggling must
    // still be able to remove it.
    testAccess(model).setSelection(SelectionModel{{candidates[1].id}});  // selected before the brake came
    model.toggleSelection(candidates[1]);
    EXPECT_TRUE(model.selection().isEmpty());
}

TEST(AppModelSelectionTest, GroupsSelectTheirSelectableItemsAndDeselectAll) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    // Of these four, only the first two can be selected: one is protected by its class and the
    // last is marked stale below.
    const auto candidates = testing::addToResults(
        model, {{.name = "a"}, {.name = "b"}, {.name = "held", .itemClass = ItemClass::protected_}, {.name = "stale"}});
    model.updateResults([&](ScanResults& results) { results.stale.insert(candidates[3].id); });
    const ReviewGroup group = model.groups(true)[0];

    EXPECT_EQ(model.groupMark(group), CheckboxMark::off);
    model.toggleSelection(candidates[0]);
    EXPECT_EQ(model.groupMark(group), CheckboxMark::mixed);
    model.setGroupSelected(group, true);
    EXPECT_EQ(model.selection(), (SelectionModel{{candidates[0].id, candidates[1].id}}));
    // Two of four items are selected and the mark is still on, because protected and stale items
    // do not count towards a full group.
    EXPECT_EQ(model.groupMark(group), CheckboxMark::on);

    testAccess(model).setSelection(SelectionModel{{candidates[0].id, candidates[3].id}});  // stale since it was chosen
    model.pruneSelection();
    EXPECT_EQ(model.selection(), (SelectionModel{{candidates[0].id}}));
    testAccess(model).setSelection(SelectionModel{{candidates[0].id, candidates[3].id}});
    // Deselecting covers the whole group, not just its selectable items; otherwise the stale one
    // would stay selected.
    model.setGroupSelected(group, false);
    EXPECT_TRUE(model.selection().isEmpty());
}

TEST(AppModelSelectionTest, RecommendedItemsAreOnlyEverAdded) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    const auto candidates =
        testing::addToResults(model, {{.name = "recommended", .recommended = true},
                                      {.name = "plain"},
                                      {.name = "held", .itemClass = ItemClass::protected_, .recommended = true}});
    // An unrecommended item is chosen first to show that the call below merges: one item is added,
    // this one stays, and the protected one is left out though recommended.
    testAccess(model).setSelection(SelectionModel{{candidates[1].id}});

    model.selectRecommended(std::nullopt);

    EXPECT_EQ(model.selection(), (SelectionModel{{candidates[0].id, candidates[1].id}}));
}

TEST(AppModelSelectionTest, DeleteRecommendedSaysWhyItCannotRun) {
    // The arrange step brings a new model into the named state; an empty blocker means that
    // deletion may run.
    struct Case {
        const char* name;
        std::function<void(AppModel&, const std::vector<Candidate>&)> arrange;
        std::optional<LocalizedMessage> blocker;
    };
    // Later cases need a finished scan, or the not-finished blocker would hide the one they look
    // for.
    const auto finished = [](AppModel& model) { testAccess(model).setScanState(ModelScanState::finished); };
    const Case cases[] = {
        {"before a scan finished, even with a selection",
         [](AppModel& model, const auto& candidates) { model.toggleSelection(candidates[0]); },
         L::roomfind::deleteRecommendedBlockerNotFinished()},
        {"after a cancelled scan",
         [](AppModel& model, const auto&) { testAccess(model).setScanState(ModelScanState::cancelled); },
         L::roomfind::deleteRecommendedBlockerNotFinished()},
        {"with a plan open",
         [&](AppModel& model, const auto&) {
             finished(model);
             testAccess(model).setFlow(PlanFlow{PlanFlow::Preparing{1}});
         },
         L::roomfind::deleteRecommendedBlockerPlanOpen()},
        {"with the Always keep list unreadable",
         [&](AppModel& model, const auto&) {
             finished(model);
             testAccess(model).setExclusionProblem(LocalizedMessage::verbatim("damaged"));
         },
         L::model::exclusionsUnreadable()},
        {"with nothing recommended that can be selected", [&](AppModel& model, const auto&) { finished(model); },
         L::roomfind::deleteRecommendedBlockerNothingToAdd()},
        {"with a selection",
         [&](AppModel& model, const auto& candidates) {
             // The chosen item is not a recommended one: a selection is enough to lift the
             // blocker.
             finished(model);
             model.toggleSelection(candidates[0]);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case keeps the scan state, flow and problem of one case out of the
        // next.
        testing::FixtureModel fixture;
        // The only recommended item is protected, which is what leaves nothing to add.
        const auto candidates = testing::addToResults(
            *fixture.model,
            {{.name = "plain"}, {.name = "held", .itemClass = ItemClass::protected_, .recommended = true}});
        c.arrange(*fixture.model, candidates);
        EXPECT_EQ(fixture.model->deleteRecommendedBlocker(), c.blocker);
    }

    // The opposite of the nothing-to-add case: with one selectable recommended item, no selection
    // is needed.
    testing::FixtureModel fixture;
    testing::addToResults(*fixture.model, {{.name = "recommended", .recommended = true}});
    testAccess(*fixture.model).setScanState(ModelScanState::finished);
    EXPECT_FALSE(fixture.model->deleteRecommendedBlocker());
}

TEST(AppModelSelectionTest, AnUnreadableStoreSelectsNothingAndEmptiesTheSelection) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    const auto candidates = testing::addToResults(model, {{.name = "a", .recommended = true}});
    model.toggleSelection(candidates[0]);

    testAccess(model).setExclusionProblem(LocalizedMessage::verbatim("damaged"));
    EXPECT_FALSE(model.canSelect(candidates[0]));
    EXPECT_FALSE(model.groupMark(model.groups(true)[0]));
    // Called explicitly, so the test does not depend on the new problem pruning the selection by
    // itself.
    model.pruneSelection();
    EXPECT_TRUE(model.selection().isEmpty());
}

}  // namespace
}  // namespace qm
