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
#include "support/qt/GuiStallDetector.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/ui/support/ScreenFakes.h"

namespace qm {
namespace {

// The items of one cleanup. With the sanitizers the screen builds their rows in a few seconds.
constexpr int itemCount = 1000;

// Put Back All of a large cleanup: each answer redraws only its own row, so the GUI thread
// never stalls however many items there are, and the page stays where the user scrolled it.
TEST(PutBackLongWorkTest, PutBackAllOfAThousandItemsKeepsTheWindowAndThePlace) {
    std::mutex mutex;
    std::size_t moved = 0;
    testing::FixtureModel fixture{nullptr, [&](Dependencies& services) {
                                      services.putBackMove = [&](const TrashedItem&, const std::vector<std::string>&) {
                                          const std::lock_guard lock(mutex);
                                          ++moved;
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
    model.setPutBackStates(std::move(states));
    model.setTrashedItems(items);
    ASSERT_EQ(screen.cards().size(), 1u);
    CleanupCard& card = *screen.cards().front();
    ASSERT_NE(card.putBackAllButton(), nullptr);

    QScrollBar& page = *screen.verticalScrollBar();
    QTest::qWait(0);
    page.setValue(page.maximum() / 2);
    const int place = page.value();
    ASSERT_GT(place, 0);

    testing::GuiStallDetector stalls;
    card.putBackAllButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.puttingBack().empty(); }, 600'000));
    EXPECT_LT(stalls.longestGap(), testing::GuiStallDetector::longestAllowedGap);
    EXPECT_EQ(moved, static_cast<std::size_t>(itemCount));
    ASSERT_EQ(screen.cards().size(), 1u);
    EXPECT_EQ(screen.cards().front(), &card) << "the card followed its cleanup";
    EXPECT_EQ(card.putBackAllButton(), nullptr);
    EXPECT_TRUE(card.rows().back()->status().text().startsWith("Back in place"));
    EXPECT_EQ(page.value(), place);
    model.setAlertParts({});
}

}  // namespace
}  // namespace qm
