/*
 * Checks the menu built for a result row: which locations get one, what it lists and what its
 * entries do. An object that records paths takes the place of the desktop's actions, so the tests
 * can see what was revealed or copied. The last test uses the desktop's own copy action and reads
 * the clipboard back.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

#include "app/model/AppModel.h"
#include "app/ui/kit/PathActions.h"
#include "app/ui/kit/RowMenu.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/ReviewTestCandidates.h"
#include "tests/app/ui/support/RecordingPathActions.h"

namespace qm {
namespace {

using testing::RecordingPathActions;

std::vector<QString> entries(const QMenu& menu) {
    std::vector<QString> texts;
    // A separator has no text to compare, so a dash marks its place in the list.
    for (const QAction* action : menu.actions()) texts.push_back(action->isSeparator() ? "—" : action->text());
    return texts;
}

TEST(RowMenuTest, OnlyAnAbsoluteLocationGetsTheFourEntriesInOrder) {
    testing::FixtureModel fixture;
    RecordingPathActions actions;
    Candidate candidate = testing::reviewCandidate({.name = "cache"});
    // None of these starts with a slash, and the tilde is not expanded. Each must give no menu at
    // all, not an empty one.
    for (const std::string location : {"", "relative/cache", "~/cache", "Simulators"}) {
        candidate.location = location;
        EXPECT_EQ(RowMenu::build(*fixture.model, actions, candidate), nullptr) << location;
    }
    candidate.location = "/home/tester/cache";
    const auto menu = RowMenu::build(*fixture.model, actions, candidate);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entries(*menu), (std::vector<QString>{"Reveal in Finder", "Copy Path", "—", "Always Keep"}));
}

TEST(RowMenuTest, ActionsUseTheRowsCopyAndAlwaysKeepOnlyFocusesTheRow) {
    testing::FixtureModel fixture;
    AppModel& model = *fixture.model;
    RecordingPathActions actions;
    Candidate candidate = testing::reviewCandidate({.name = "cache"});
    candidate.location = "/home/tester/Library/My Caches/café";
    const auto menu = RowMenu::build(model, actions, candidate);
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    // The candidate changes after the menu is built, so the old path in both records shows that
    // the entries hold their own copy.
    candidate.location = "/elsewhere";
    items[0]->trigger();
    items[1]->trigger();
    EXPECT_EQ(actions.revealed, std::vector<std::string>{"/home/tester/Library/My Caches/café"});
    EXPECT_EQ(actions.copied, std::vector<std::string>{"/home/tester/Library/My Caches/café"});

    const std::vector<Exclusion> keptBefore = model.exclusions();
    // The inspector must end up open whether it was closed or open before. Focus is cleared in
    // each pass, so the second cannot succeed on what the first left behind.
    for (const bool shown : {false, true}) {
        model.setShowInspector(shown);
        model.setFocused(std::nullopt);
        // The separator takes index 2, which puts the last entry at 3.
        items[3]->trigger();
        EXPECT_EQ(model.focused(), "c:" + candidate.id.rawValue);
        EXPECT_TRUE(model.showInspector());
    }
    // The entry leads to the row but adds no exclusion by itself.
    EXPECT_EQ(model.exclusions(), keptBefore);
}

TEST(RowMenuTest, CopyPathPutsTheExactBytesOnTheClipboard) {
    // Other text goes in first, so a copy that does nothing cannot pass on what the clipboard held
    // before.
    QGuiApplication::clipboard()->setText("something else");
    // The bytes c3 a9 are a valid UTF-8 letter, but ff is never valid in UTF-8. A trip through
    // QString would replace it, so the test compares the raw bytes of the clipboard data.
    const std::string path = "/home/tester/with space/caf\xc3\xa9/odd\xff";
    DesktopPathActions().copy(path);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data("text/plain").toStdString(), path);
}

}  // namespace
}  // namespace qm
