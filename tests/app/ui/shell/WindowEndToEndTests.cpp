#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include "app/ui/history/ReportsScreen.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/review/CandidateRowDelegate.h"
#include "app/ui/review/CandidateTable.h"
#include "app/ui/review/CandidateTableModel.h"
#include "app/ui/review/SelectionBar.h"
#include "app/ui/shell/SidebarView.h"
#include "core/catalog/L.h"
#include "core/settings/SettingsStore.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "tests/app/ui/support/PlanSheetSupport.h"

namespace qm {
namespace {

using testing::ShellFixture;

// Wide enough for a sanitized build on a busy machine; a passing run takes a fraction.
constexpr int scanWait = 120'000;
constexpr int stepWait = 60'000;

// The shown widget of the type that a screen reader names `name`, under `root`; none when absent.
template <typename Widget>
Widget* shownNamed(QWidget& root, const QString& name) {
    for (Widget* widget : root.findChildren<Widget*>()) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (widget->isVisible() && accessible && accessible->text(QAccessible::Name) == name) return widget;
    }
    return nullptr;
}

// The button of that name once it is shown and enabled; none when it does not come.
QAbstractButton* awaitButton(QWidget& root, const QString& name) {
    QAbstractButton* button = nullptr;
    const bool came = QTest::qWaitFor(
        [&] {
            button = shownNamed<QAbstractButton>(root, name);
            return button && button->isEnabled();
        },
        stepWait);
    return came ? button : nullptr;
}

// A person's click on the button of that name, once it is shown and enabled.
void click(QWidget& root, const QString& name) {
    QAbstractButton* button = awaitButton(root, name);
    ASSERT_NE(button, nullptr) << "no enabled button " << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Chooses a screen in the sidebar by its row's text.
void choose(QWidget& window, const QString& list, const QString& screen) {
    auto* sidebar = shownNamed<QListWidget>(window, list);
    ASSERT_NE(sidebar, nullptr);
    const auto rows = sidebar->findItems(screen, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualItemRect(rows.front()).center());
}

// Presses Tab until the focus is on `wanted`; false when a whole round of the window's controls
// never reaches it.
bool tabTo(QWidget& window, const QWidget& wanted) {
    for (int step = 0; step < 200; ++step) {
        if (QApplication::focusWidget() == &wanted) return true;
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from ? from : &window, Qt::Key_Tab);
    }
    return false;
}

// A key press where the focus is.
void press(QWidget& window, Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &window, key);
}

bool scanEnded(const AppModel& model) {
    return QTest::qWaitFor([&] { return model.scanState() == AppModel::ScanState::finished; }, scanWait);
}

std::string textOf(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::pair<dev_t, ino_t> identityOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return {0, 0};
    return {status.st_dev, status.st_ino};
}

// A person's way through the window, with the real engine and the fixture home's Trash: a scan,
// ticking the browser caches, reviewing and confirming the plan, the results, then Put Back All
// on the Put Back screen. The caches come back as the same files, the journal tells both runs and
// the Reports screen lists the run's report. (The window's stalls are measured by the screens'
// own tests: a loaded machine stretches this long a path past any fair bound.)
TEST(WindowEndToEndTest, AScanIsCleanedUpAndPutBackThroughTheWindow) {
    auto authenticator = std::make_shared<testing::FakeAuthenticator>();
    auto helper = std::make_shared<testing::FakeHelper>();
    ShellFixture shell({.adjust = [&](Dependencies& services) {
        services.authenticator = authenticator;
        services.helper = helper;
    }});
    for (const char* cache : {"home/Library/Caches/Google/Chrome/Default/Cache/data_0",
                              "home/Library/Application Support/Google/Chrome/Default/Cache/Cache_Data/f_000001"}) {
        shell.tree.file(cache, std::string(64 * 1024, 'x'));
    }
    shell.showAndLaunch();
    MainWindow& window = testing::mainWindowOf(shell);
    AppModel& model = shell.model();
    const auto text = [&model](const LocalizedMessage& message) { return model.localizer().qtext(message); };
    const QString sidebar = text(L::sidebar::roomfind());

    click(window, text(L::toolbar::rescan()));
    ASSERT_TRUE(scanEnded(model));
    std::map<std::string, std::pair<dev_t, ino_t>> identities;
    for (const Candidate& candidate : model.results().current()) {
        if (candidate.providerID == ProviderID("browserCaches"))
            identities[candidate.location] = identityOf(candidate.location);
    }
    ASSERT_EQ(identities.size(), 2u) << "the scan finds both caches";
    testing::saveSheetScreenshot(shell, "end-to-end-1-scanned");

    auto* table = shownNamed<CandidateTable>(window, text(L::roomfind::tableA11y()));
    ASSERT_NE(table, nullptr);
    QModelIndex group;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (group = table->tableModel().indexOfRow("provider:browserCaches")).isValid(); }, stepWait));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      CandidateRowDelegate::checkboxRect(table->visualRect(group)).center());
    ASSERT_EQ(model.selection().selected.size(), identities.size());
    testing::saveSheetScreenshot(shell, "end-to-end-2-ticked");

    click(window, text(L::common::reviewDeletionPlan()));
    QAbstractButton* confirm = awaitButton(window, text(L::plan::reviewButtonMoveToTrash(2)));
    ASSERT_NE(confirm, nullptr);
    testing::saveSheetScreenshot(shell, "end-to-end-3-plan");
    QTest::mouseClick(confirm, Qt::LeftButton);

    QAbstractButton* done = awaitButton(window, text(L::common::done()));
    ASSERT_NE(done, nullptr);
    const auto* results = std::get_if<PlanFlow::Done>(&model.flow()->value);
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(results->reportURL);
    // The run's report as the Reports screen lists it: its plain-text form.
    const std::string report = std::filesystem::path(*results->reportURL).replace_extension(".txt").string();
    for (const ItemResult& result : results->report.results) {
        EXPECT_TRUE(result.outcome.is<ItemOutcome::MovedToTrash>()) << result.name.english;
    }
    EXPECT_EQ(authenticator->requests(), 1);
    for (const auto& [path, identity] : identities)
        EXPECT_EQ(identityOf(path), (std::pair<dev_t, ino_t>{0, 0})) << path;
    testing::saveSheetScreenshot(shell, "end-to-end-4-results");
    QTest::mouseClick(done, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.planSheet() == nullptr; }, stepWait));
    ASSERT_TRUE(scanEnded(model)) << "closing the results scans again";

    choose(window, sidebar, text(L::sidebar::putBack()));
    QAbstractButton* putBackAll = awaitButton(window, text(L::history::putBackCleanupButtonPutBackAll(2)));
    ASSERT_NE(putBackAll, nullptr);
    testing::saveSheetScreenshot(shell, "end-to-end-5-put-back");
    const std::int64_t scans = model.results().generation;
    QTest::mouseClick(putBackAll, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return model.puttingBack().empty() && model.results().generation > scans; }, stepWait))
        << "putting back scans again";
    ASSERT_TRUE(scanEnded(model));
    EXPECT_EQ(model.alert(), std::nullopt);
    for (const auto& [path, identity] : identities) EXPECT_EQ(identityOf(path), identity) << path;
    for (const TrashedItem& item : model.trashedItems()) {
        EXPECT_TRUE(model.putBackStates().at(item.id()).is<PutBackState::BackInPlace>()) << item.name;
    }
    testing::saveSheetScreenshot(shell, "end-to-end-6-put-back-done");
    // The cards were made again after the window: Tab still meets them where they stand.
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(window), std::vector<std::string>{});

    const std::string journal = textOf(model.settingsStore()->journalURL());
    for (const char* line :
         {"\"event\": \"started\"", "\"event\": \"finished\"", "\"event\": \"putBack\"", "\"result\": \"putBack\""}) {
        EXPECT_NE(journal.find(line), std::string::npos) << line << "\n" << journal;
    }

    choose(window, sidebar, text(L::sidebar::reports()));
    auto* reports = window.findChild<ReportsScreen*>();
    ASSERT_NE(reports, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return reports->isVisible() && reports->rows().size() == 1 && reports->rows().front().path == report; },
        stepWait))
        << report << " among " << ::testing::PrintToString(model.reports());
    testing::saveSheetScreenshot(shell, "end-to-end-7-reports");
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(window), std::vector<std::string>{});
}

// The same way with the keyboard alone: Tab to Rescan, Tab into the list, the arrows to the
// browser caches, Space ticks them, Return opens their plan (the window's default button), Tab to
// the confirming button and Space confirms, Return closes the results.
TEST(WindowEndToEndTest, APlanForAHandMadeSelectionIsOpenedAndConfirmedByKeyboard) {
    auto authenticator = std::make_shared<testing::FakeAuthenticator>();
    ShellFixture shell({.adjust = [&](Dependencies& services) { services.authenticator = authenticator; }});
    shell.tree.file("home/Library/Caches/Google/Chrome/Default/Cache/data_0", std::string(64 * 1024, 'x'));
    shell.showAndLaunch();
    MainWindow& window = testing::mainWindowOf(shell);
    AppModel& model = shell.model();
    const auto text = [&model](const LocalizedMessage& message) { return model.localizer().qtext(message); };
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    ASSERT_TRUE(tabTo(window, window.scanButton()));
    press(window, Qt::Key_Space);
    ASSERT_TRUE(scanEnded(model));
    auto* table = shownNamed<CandidateTable>(window, text(L::roomfind::tableA11y()));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return table->tableModel().indexOfRow("provider:browserCaches").isValid(); }, stepWait));
    ASSERT_TRUE(tabTo(window, *table));
    const QModelIndex caches = table->tableModel().indexOfRow("provider:browserCaches");
    press(window, Qt::Key_Home);
    for (int row = 0; row < 50 && table->currentIndex().row() != caches.row(); ++row) press(window, Qt::Key_Down);
    ASSERT_EQ(table->currentIndex().row(), caches.row());
    press(window, Qt::Key_Space);
    ASSERT_EQ(model.selection().selected.size(), 1u);
    testing::saveSheetScreenshot(shell, "keyboard-table-focus");
    // The footer is in the window's Tab order, after the screen.
    ASSERT_TRUE(tabTo(window, window.selectionBar().reviewButton()));
    ASSERT_TRUE(tabTo(window, window.sidebar().list()));
    testing::saveSheetScreenshot(shell, "keyboard-sidebar-focus");
    ASSERT_TRUE(tabTo(window, *table));

    press(window, Qt::Key_Return);
    QAbstractButton* confirm = awaitButton(window, text(L::plan::reviewButtonMoveToTrash(1)));
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(window.planSheet(), nullptr);
    ASSERT_TRUE(tabTo(*window.planSheet(), *confirm));
    press(window, Qt::Key_Space);
    QAbstractButton* done = awaitButton(window, text(L::common::done()));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(authenticator->requests(), 1);
    QTest::keyClick(window.planSheet(), Qt::Key_Return);
    EXPECT_EQ(model.flow(), std::nullopt) << "Return pressed Done";
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.planSheet() == nullptr; }, stepWait));
}

}  // namespace
}  // namespace qm
