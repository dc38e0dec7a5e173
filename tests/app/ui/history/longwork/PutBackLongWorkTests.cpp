#include <gtest/gtest.h>

#include <mutex>

#include <QScrollBar>
#include <QTest>

#include "app/ui/history/CleanupCard.h"
#include "app/ui/history/PutBackRow.h"
#include "app/ui/history/PutBackScreen.h"
#include "app/ui/history/PutBackStatus.h"
#include "app/ui/kit/ThemedButton.h"
#include "support/IsoTime.h"
#include "support/qt/AppModelTestAccess.h"
#include "support/qt/GuiStallDetector.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/ui/support/ScreenFakes.h"

namespace qm {
namespace {

// The items of one cleanup. With the sanitizers the screen builds their rows in a few seconds.
constexpr int itemCount = 1000;

// Put Back All of a large cleanup: each answer changes its own item alone, its row follows in
// place (no row is built again), the GUI thread never stalls however many items there are, and
// the page stays where the user scrolled it.
TEST(PutBackLongWorkTest, PutBackAllOfAThousandItemsKeepsTheWindowAndThePlace) {
    std::mutex mutex;
    std::vector<std::string> moved;
    testing::FixtureModel fixture{nullptr, [&](Dependencies& services) {
                                      services.putBackMove = [&](const TrashedItem& item,
                                                                 const std::vector<std::string>&) {
                                          const std::lock_guard lock(mutex);
                                          moved.push_back(item.id());
                                      };
                                  }};
    AppModel& model = *fixture.model;
    testing::RecordingWorkspace workspace;
    PutBackScreen screen{model, workspace};
    screen.resize(1100, 800);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    testing::settle();

    const Uuid report = Uuid::random();
    const std::string home = model.user().homeDirectory;
    std::vector<TrashedItem> items;
    std::map<std::string, PutBackState> states;
    for (int index = 0; index < itemCount; ++index) {
        const std::string name = "item " + std::to_string(index);
        items.push_back({.reportID = report,
                         .reportCreatedAt = testing::at("2026-12-16T09:00:00Z"),
                         .candidateID = CandidateID{"path:" + home + "/Downloads/" + name},
                         .name = name,
                         .originalPath = home + "/Downloads/" + name,
                         .trashPath = home + "/.Trash/" + name});
        states.emplace(items.back().id(), PutBackState{PutBackState::Ready{}});
    }
    testAccess(model).setPutBackStates(std::move(states));
    testAccess(model).setTrashedItems(items);
    ASSERT_EQ(screen.cards().size(), 1u);
    CleanupCard& card = *screen.cards().front();
    ASSERT_NE(card.putBackAllButton(), nullptr);
    const std::vector<PutBackRow*> rows = card.rows();

    QScrollBar& page = *screen.verticalScrollBar();
    QTest::qWait(0);
    page.setValue(page.maximum() / 2);
    const int place = page.value();
    ASSERT_GT(place, 0);

    // What each change of the run concerned: the click marks every item, then each change names
    // the items answered since the one before, so only their rows follow.
    std::vector<std::vector<std::string>> changes;
    QObject::connect(&model, &AppModel::putBackItemsChanged, &screen, [&] {
        changes.push_back(model.putBackChange().touched.value_or(std::vector<std::string>{"every item"}));
    });
    card.putBackAllButton()->click();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.front().size(), static_cast<std::size_t>(itemCount));
    EXPECT_EQ(rows.back()->status().look().form, PutBackStatus::Form::busy);
    // From the first answer on: marking every row is the click's work, done once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() > 1; }, 600'000));
    testing::GuiStallDetector stalls;
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.puttingBack().empty(); }, 600'000));
    EXPECT_LT(stalls.longestGap(), testing::GuiStallDetector::longestAllowedGap);

    ASSERT_EQ(moved.size(), static_cast<std::size_t>(itemCount));
    // The answers reach the page a few at a time, each item once, in the order they came.
    std::vector<std::string> answered;
    for (std::size_t change = 1; change < changes.size(); ++change) {
        answered.insert(answered.end(), changes[change].begin(), changes[change].end());
    }
    EXPECT_EQ(answered, moved);
    ASSERT_EQ(screen.cards().size(), 1u);
    EXPECT_EQ(screen.cards().front(), &card) << "the card followed its cleanup";
    EXPECT_EQ(card.rows(), rows) << "every row followed its item in place";
    EXPECT_EQ(card.putBackAllButton(), nullptr);
    for (const PutBackRow* row : rows) ASSERT_TRUE(row->status().text().startsWith("Back in place"));
    EXPECT_EQ(page.value(), place);
    testAccess(model).setAlertParts({});
}

}  // namespace
}  // namespace qm
