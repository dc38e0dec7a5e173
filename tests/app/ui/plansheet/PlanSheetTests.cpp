/*
 * Drives the plan sheet through its stages in a real main window: checking, review, running and
 * results, plus the password dialog asked over it. A test mostly builds a plan, a progress or a
 * report by hand, gives it to the sheet as a PlanFlow through showFlow, and reads labels, buttons
 * and lists back from the widgets. The ShellFixture's model is the shared state: keys and clicks
 * go to the widgets, and the tests then look at the model's flow. Much of the effect comes through
 * the event loop, so such checks poll with qWaitFor instead of reading at once. Two tests draw a
 * list on its own, without a shell, and compare pictures.
 */
#include <gtest/gtest.h>

#include <functional>
#include <future>

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include "app/model/GuiPasswordPrompt.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/plansheet/CheckingView.h"
#include "app/ui/plansheet/DialogPasswordPrompter.h"
#include "app/ui/plansheet/ExecutionProgressView.h"
#include "app/ui/plansheet/FigureCard.h"
#include "app/ui/plansheet/MethodPicker.h"
#include "app/ui/plansheet/OutcomeList.h"
#include "app/ui/plansheet/PasswordDialog.h"
#include "app/ui/plansheet/PlanItemList.h"
#include "app/ui/plansheet/PlanReview.h"
#include "app/ui/plansheet/ResultsView.h"
#include "app/ui/shell/MainWindow.h"
#include "core/catalog/L.h"
#include "support/DeletionMethods.h"
#include "support/qt/ClippedTextCheck.h"
#include "support/qt/KeyboardAccessCheck.h"
#include "tests/app/model/ModelTestServices.h"
#include "tests/app/model/PlanTestServices.h"
#include "tests/app/ui/support/PlanSheetSupport.h"

namespace qm {
namespace {

using testing::ShellFixture;

// A plan item of a folder in the home, its candidate in the results offering `methods`.
PlanItem homeItem(ShellFixture& shell, const std::string& name, const DeletionMethod& method,
                  std::vector<DeletionMethod> methods, std::optional<std::uint64_t> bytes = 1'500'000) {
    // The path starts at the home of the shell's own user, so the sheet can shorten it: a name of
    // "a" shows as "~/a".
    const Candidate candidate = testing::inspectedPathCandidate(shell.model().user().homeDirectory + "/" + name,
                                                                "browserCaches", std::move(methods));
    // The candidate goes into the model's results as well as into the plan, so the methods it
    // offers are known there when a test changes the method.
    shell.model().updateResults([&candidate](ScanResults& results) { results.update(candidate); });
    PlanItem item = testing::planItemOf(candidate, method);
    // The default of 1,500,000 is what the expected texts read back as "1.50 MB", in decimal
    // units. With nullopt the item keeps the estimate planItemOf gave it.
    if (bytes) item.estimatedBytes = ByteCount{*bytes};
    return item;
}

// The id is "path:/" plus the bare name, so resultOf("b") has the id "path:/b". A plan item meant
// to belong to a result must carry that same id.
ItemResult resultOf(const std::string& name, ItemOutcome outcome) {
    ItemResult result{};
    result.id = CandidateID{"path:/" + name};
    result.name = LocalizedMessage::verbatim(name);
    result.outcome = std::move(outcome);
    return result;
}

// The caller must have put a Review stage on the sheet first. The check is an EXPECT because
// gtest's ASSERT macros return without a value and cannot stand in a function that returns a
// reference.
PlanReview& reviewOf(PlanSheet& sheet) {
    EXPECT_NE(sheet.review(), nullptr);
    return *sheet.review();
}

TEST(PlanSheetTest, CheckingSaysHowManyItemsAreCheckedAgain) {
    ShellFixture shell;
    shell.showAndLaunch();
    // One is the only singular; zero takes the plural like two. All three counts go through the
    // same shell, so each title must also replace the one before it.
    for (const auto& [count, title] :
         std::vector<std::pair<std::int64_t, QString>>{{1, "Checking 1 selected item again…"},
                                                       {0, "Checking 0 selected items again…"},
                                                       {2, "Checking 2 selected items again…"}}) {
        PlanSheet& sheet = testing::showFlow(shell, PlanFlow{PlanFlow::Preparing{count}});
        ASSERT_NE(sheet.checkingView(), nullptr);
        EXPECT_EQ(sheet.checkingView()->titleLabel().text(), title);
        EXPECT_EQ(sheet.width(), PlanSheet::sheetWidth);
        EXPECT_GE(sheet.height(), PlanSheet::minimumSheetHeight);
    }
}

// Whether `face` lies in `picture` with its left edge at `left`, at some height from the top.
bool showsAt(const QImage& picture, const QImage& face, int left) {
    // Tries each height at which the face still fits whole: a picture 700 high and a face 400 high
    // give tops 0 to 300. A face taller than the picture gives no top at all and the answer is
    // false. The caller must pass a `left` that keeps the face within the picture's width, as that
    // is not checked here.
    for (int top = 0; top + face.height() <= picture.height(); ++top) {
        bool same = true;
        // Compares a grid of every seventh row and fifth column instead of each pixel, which keeps
        // the many heights affordable. `same` stands in both loop conditions, so the first
        // differing pixel ends the work for this height.
        for (int y = 0; y < face.height() && same; y += 7) {
            for (int x = 0; x < face.width() && same; x += 5)
                same = picture.pixel(left + x, top + y) == face.pixel(x, y);
        }
        if (same) return true;
    }
    return false;
}

TEST(PlanSheetTest, TheWindowsPictureShowsItsOpenSheetCentred) {
    ShellFixture shell;
    shell.showAndLaunch();
    MainWindow& window = testing::mainWindowOf(shell);
    EXPECT_EQ(window.picture().toImage(), window.grab().toImage()) << "no sheet, nothing drawn over the window";
    // A review: nothing on it moves between the two grabs.
    PlanSheet& sheet = testing::showFlow(shell, PlanFlow{PlanFlow::Review{testing::planOf({})}});
    const QImage picture = window.picture().toImage();
    const QImage face = sheet.grab().toImage();
    // Only the horizontal place is fixed, as showsAt searches the height itself. The halves are
    // whole pixels: 1201 wide with a face of 600 gives a left edge of 300.
    EXPECT_TRUE(showsAt(picture, face, (picture.width() - face.width()) / 2));
}

TEST(PlanSheetTest, TheReviewNamesTheMethodTheSummaryAndTheConfirmation) {
    ShellFixture shell;
    shell.showAndLaunch();
    const std::vector<DeletionMethod> both{testing::trash, testing::permanent};
    const std::vector<DeletionMethod> trashOnly{testing::trash};
    DeletionPlan mixed =
        testing::planOf({homeItem(shell, "a", testing::permanent, both), homeItem(shell, "b", testing::trash, both)});
    // The totals are set by hand to the sums the summary should show: two items of 1,500,000 make
    // 3,000,000. Only the permanent one frees its space right away, hence 1,500,000 for the second
    // figure.
    mixed.estimatedBytes = ByteCount{3'000'000};
    mixed.estimatedImmediatelyReclaimableBytes = ByteCount{1'500'000};
    DeletionPlan single = testing::planOf({homeItem(shell, "c", testing::trash, trashOnly)});
    single.estimatedBytes = ByteCount{1'500'000};
    // The cases differ in what decides the button. One permanent item among the two is enough for
    // the destructive "Remove"; a plan wholly for the Trash says "Move … to Trash" and is not
    // destructive; an empty plan keeps that wording but cannot be confirmed.
    const struct {
        const char* name;
        DeletionPlan plan;
        QString confirm;
        bool destructive;
        bool enabled;
        QString summary;
        bool singleMethodNote;
    } cases[] = {
        {"a mix", mixed, "Remove 2 Items", true, true,
         "2 items · about 3.00 MB estimated · about 1.50 MB freed right away", false},
        {"one to the Trash, its only method", single, "Move 1 Item to Trash", false, true,
         "1 item · about 1.50 MB estimated · nothing freed until the Trash is emptied", true},
        {"empty", testing::planOf({}), "Move 0 Items to Trash", false, false, "Nothing in this plan can be removed.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlanReview& review = reviewOf(testing::showFlow(shell, PlanFlow{PlanFlow::Review{c.plan}}));
        EXPECT_EQ(review.confirmButton().text(), c.confirm);
        EXPECT_EQ(review.confirmButton().destructive(), c.destructive);
        EXPECT_EQ(review.confirmButton().isEnabled(), c.enabled);
        EXPECT_EQ(review.summaryLabel().text(), c.summary);
        EXPECT_EQ(review.singleMethodNote().isVisible(), c.singleMethodNote);
        // The picker works only where there is something to choose. The mix has items that offer
        // both methods, so it is enabled; the single item offers just the Trash, and the empty
        // plan has no items, so both leave it disabled.
        EXPECT_EQ(review.methodPicker().isEnabled(), !c.plan.items.empty() && !c.singleMethodNote);
        if (c.singleMethodNote) {
            EXPECT_EQ(review.singleMethodNote().text(), "These items have only one removal method, shown on each row.");
            EXPECT_TRUE(review.methodPicker().trashSegment().isChecked());
        }
        // A screen reader meets the method as one choice of two.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&review.methodPicker())->role(), QAccessible::Grouping);
        for (QPushButton* segment :
             {&review.methodPicker().trashSegment(), &review.methodPicker().permanentSegment()}) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(segment);
            EXPECT_EQ(accessible->role(), QAccessible::RadioButton);
            EXPECT_TRUE(accessible->state().checkable);
            EXPECT_EQ(accessible->state().checked, segment->isChecked());
        }
        EXPECT_EQ(review.trashNote().isVisible(), !c.plan.items.empty());
        EXPECT_EQ(review.itemList().model()->rowCount(), static_cast<int>(c.plan.items.size()));
        EXPECT_GE(review.itemList().height(), PlanItemList::minimumListHeight);
        EXPECT_EQ(testing::keyboardAndAccessibilityProblems(*testing::mainWindowOf(shell).planSheet()),
                  std::vector<std::string>{});
    }
    // A row shows the item from the home and its size.
    PlanReview& review = reviewOf(testing::showFlow(shell, PlanFlow{PlanFlow::Review{mixed}}));
    // The loop ended on the empty plan, so the mixed one was shown again before its rows are read.
    // Row 0 is "a", the first item given to planOf, which is why the method here is the permanent
    // one.
    const QModelIndex first = review.itemList().model()->index(0, 0);
    EXPECT_EQ(first.data(PlanItemList::locationRole).toString(), "~/a");
    EXPECT_EQ(first.data(PlanItemList::methodRole).toString(), "Delete permanently");
    EXPECT_EQ(first.data(PlanItemList::sizeRole).toString(), "1.50 MB");
}

// A pnpm project planned without its store: the estimate leaves out the files the store still
// links, and the review says how much that is.
TEST(PlanSheetTest, TheReviewSaysWhatStaysOfFilesLinkedFromOutsideThePlan) {
    ShellFixture shell;
    shell.showAndLaunch();
    const std::vector<DeletionMethod> both{testing::trash, testing::permanent};
    PlanItem project = homeItem(shell, "node_modules", testing::permanent, both);
    project.estimatedBytes = ByteCount{5'460'000};
    // File 7 counts 5,354,000 bytes, which the note must round to 5.35 MB. The last entry, {1, 2}
    // for file 7, is what marks it as linked elsewhere too. The second item has no such entry, so
    // its 4,096 bytes raise no note.
    project.linkedFiles = SizeMeasurement::LinkedFiles{1, {{7, 5'354'000}}, {{{7, {1, 2}}}}};
    PlanItem own = homeItem(shell, "cache", testing::permanent, both);
    own.linkedFiles = SizeMeasurement::LinkedFiles{1, {{8, 4096}}};
    const struct {
        const char* name;
        DeletionPlan plan;
        std::optional<QString> note;
    } cases[] = {
        {"a project linked from its store", testing::planOf({project}),
         "5.35 MB of files that also have links outside this plan stays on disk and is not counted."},
        {"files linked only inside", testing::planOf({own}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlanReview& review = reviewOf(testing::showFlow(shell, PlanFlow{PlanFlow::Review{c.plan}}));
        // Visibility is checked in both cases, the text only where a note is expected, since a
        // hidden label's text means nothing to the user.
        EXPECT_EQ(review.linkedOutsideNote().isVisible(), c.note.has_value());
        if (c.note) {
            EXPECT_EQ(review.linkedOutsideNote().text(), *c.note);
        }
    }
}

// A file name may hold line breaks: the plan's row shows each as a space and keeps the name and
// the path on their own lines, drawn exactly as the same text with spaces would be.
TEST(PlanSheetTest, ALineBreakInAnItemsPathShowsAsASpaceOnItsLine) {
    const auto localizer = testing::englishLocalizer();
    // Home, size, method and localizer are the same for each picture, so only the gap can make two
    // of them differ. The gap stands in both the path and the name, which covers both lines of the
    // row.
    const auto picture = [&](const std::string& gap) {
        const std::string home = "/Users/someone";
        Candidate candidate = testing::inspectedPathCandidate(home + "/Projects/my" + gap + "app/node_modules",
                                                              "projectEnvironments", {testing::trash});
        candidate.name = LocalizedMessage::verbatim("node" + gap + "modules");
        PlanItemList list(*localizer, home);
        list.setItems({testing::planItemOf(candidate, testing::trash)}, std::nullopt);
        list.resize(600, 200);
        list.show();
        // Lets the pending events run, so the list is laid out before its viewport is grabbed.
        QTest::qWait(0);
        return list.viewport()->grab().toImage();
    };
    EXPECT_EQ(picture("\n"), picture(" "));
    // Each character is replaced by itself: a carriage return with a line feed becomes two spaces,
    // not one.
    EXPECT_EQ(picture("\r\n"), picture("  "));
}

TEST(PlanSheetTest, RefusedItemsAndRunningAppsAreListedWithTheirWayOut) {
    ShellFixture shell;
    shell.showAndLaunch();
    DeletionPlan plan = testing::planOf({homeItem(shell, "cache", testing::trash, {testing::trash})});
    // A running app is a soft restriction: the item stays in the plan and the review warns about
    // it, unlike the refused items below, which are listed apart.
    plan.items[0].softRestrictions = {Restriction{Restriction::RunningApplication{"com.apple.Safari", "Safari"}}};
    plan.rejected = {{CandidateID{"path:/r1"}, "First", "Protected."}, {CandidateID{"path:/r2"}, "Second", "Gone."}};
    plan.droppedAsContained = {{CandidateID{"path:/d"}, "Inner", "Inside First."}};
    PlanReview& review = reviewOf(testing::showFlow(shell, PlanFlow{PlanFlow::Review{plan}}));
    // The count joins both kinds of left-out items: two rejected and one dropped because another
    // contains it make three. In the list the path comes from the id without its "path:" prefix,
    // so "path:/r1" reads "/r1".
    EXPECT_EQ(review.rejectedDisclosure().text(), "Not included (3)");
    EXPECT_EQ(review.rejectedList().text(),
              "• First (/r1): Protected.\n• Second (/r2): Gone.\n• Inner (/d): Inside First.");
    EXPECT_TRUE(review.rejectedList().isVisible());
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(*testing::mainWindowOf(shell).planSheet()),
              std::vector<std::string>{});
    // The list starts open, so the first click on the disclosure hides it.
    review.rejectedDisclosure().click();
    EXPECT_FALSE(review.rejectedList().isVisible());
    EXPECT_TRUE(review.appsRunningWarning().isVisible());
    EXPECT_TRUE(review.appsRunningWarning().text().startsWith("Safari is running. Quit first:"));
    EXPECT_FALSE(review.hostRunningWarning().isVisible());
}

// Forty folders of one name, all refused, in a small window: each line says where its folder
// lies, and the list scrolls so the summary and the buttons stay on the screen.
TEST(PlanSheetTest, ManyRefusalsScrollAndEachSaysWhereItLies) {
    ShellFixture shell;
    shell.showAndLaunch();
    MainWindow& window = testing::mainWindowOf(shell);
    window.resize(1200, 680);
    DeletionPlan plan = testing::planOf({homeItem(shell, "cache", testing::trash, {testing::trash})});
    const std::string home = shell.model().user().homeDirectory;
    for (int project = 0; project < 40; ++project) {
        // The folders share one name and one reason, so the path is the only thing that tells
        // their lines apart.
        const std::string folder = home + "/Projects/p" + std::to_string(project) + "/node_modules";
        plan.rejected.push_back({CandidateID{"path:" + folder}, "node_modules", "Changed since the scan."});
    }
    PlanSheet& sheet = testing::showFlow(shell, PlanFlow{PlanFlow::Review{plan}});
    PlanReview& review = reviewOf(sheet);
    QTest::qWait(0);
    const QStringList lines = review.rejectedList().text().split('\n');
    ASSERT_EQ(lines.size(), 40);
    EXPECT_EQ(lines[7].toStdString(), "• node_modules (~/Projects/p7/node_modules): Changed since the scan.");
    // The label may be as tall as its forty lines. The limit is checked two levels up, as a scroll
    // area holds its content inside a viewport and it is the outer frame that takes room on the
    // sheet.
    EXPECT_LE(review.rejectedList().parentWidget()->parentWidget()->height(), PlanReview::maximumRejectedHeight);
    EXPECT_LE(sheet.height(), window.height());
    EXPECT_TRUE(review.confirmButton().isVisible());
}

// The sheet hangs below the toolbar: a long review or long results keep the sheet within the
// window's bottom, with its buttons on it, as the window shrinks and grows again.
TEST(PlanSheetTest, ATallStageKeepsToTheRoomBelowTheToolbarAsTheWindowChanges) {
    ShellFixture shell;
    shell.showAndLaunch();
    MainWindow& window = testing::mainWindowOf(shell);
    std::vector<PlanItem> items;
    ExecutionReport report;
    // Thirty items and, below, forty refusals and a running app's warning make the review far
    // taller than a small window. The thirty skipped outcomes do the same for the results.
    for (int item = 0; item < 30; ++item) {
        const std::string name = "cache" + std::to_string(item);
        items.push_back(homeItem(shell, name, testing::trash, {testing::trash}));
        report.results.push_back(resultOf(name, ItemOutcome::skipped("Changed since the review.")));
    }
    DeletionPlan plan = testing::planOf(items);
    plan.items[0].softRestrictions = {Restriction{Restriction::RunningApplication{"com.apple.Safari", "Safari"}}};
    for (int project = 0; project < 40; ++project)
        plan.rejected.push_back({CandidateID{"path:/p" + std::to_string(project)}, "node_modules", "Changed."});
    // The Done stage holds its plan through a shared pointer to const, while the review takes the
    // plan itself. Both cases thus show the same plan.
    const auto shared = std::make_shared<const DeletionPlan>(plan);
    const struct {
        const char* name;
        PlanFlow flow;
        // The button is looked up by a function because it does not exist yet when the table is
        // built: each stage's widgets can be asked for only after showFlow has put that stage on
        // the sheet.
        std::function<const QWidget&(PlanSheet&)> lastButton;
    } cases[] = {
        {"the review", PlanFlow{PlanFlow::Review{plan}},
         [](PlanSheet& sheet) -> const QWidget& { return sheet.review()->confirmButton(); }},
        {"the results",
         PlanFlow{PlanFlow::Done{report, shared, std::nullopt, LocalizedMessage::verbatim("No space left.")}},
         [](PlanSheet& sheet) -> const QWidget& { return sheet.resultsView()->doneButton(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlanSheet& sheet = testing::showFlow(shell, c.flow);
        const QWidget& button = c.lastButton(sheet);
        // The minimum comes twice, so the sheet is checked while growing and again while shrinking
        // back. A height kept from the larger window would show up only in the last step.
        for (const QSize size :
             {MainWindow::minimumContentSize, MainWindow::defaultSize, MainWindow::minimumContentSize}) {
            window.resize(size);
            QTest::qWait(50);
            // The room is what the window has left under the sheet's top edge: 700 high with the
            // top at 50 would leave 650. Comparing with the whole window height would let the
            // sheet run out at the bottom.
            const int room = window.height() - window.sheetTop();
            EXPECT_LE(sheet.height(), room) << size.height();
            // Maps the button's lower edge into the sheet's coordinates, since the button sits
            // inside nested widgets and its own y is relative to its parent.
            EXPECT_LE(button.mapTo(&sheet, QPoint(0, button.height())).y(), sheet.height()) << size.height();
            EXPECT_EQ(testing::clippedTexts(window), std::vector<std::string>{}) << size.height();
        }
    }
}

TEST(PlanSheetTest, EscapeCancelsTheReviewButReturnNeverConfirmsIt) {
    auto authenticator = std::make_shared<testing::FakeAuthenticator>();
    // The fake authenticator replaces the real service before the shell is built, so no system
    // prompt appears, and the test keeps its own pointer to count the requests.
    ShellFixture shell({.adjust = [&](Dependencies& services) { services.authenticator = authenticator; }});
    shell.showAndLaunch();
    const DeletionPlan plan = testing::planOf({homeItem(shell, "cache", testing::trash, {testing::trash})});
    PlanSheet& sheet = testing::showFlow(shell, PlanFlow{PlanFlow::Review{plan}});
    PlanReview& review = reviewOf(sheet);
    // The focus on the button is the hardest case for Return, as a focused button is the likeliest
    // to take the key. Enter then goes to the sheet itself, where a default button would answer
    // it.
    review.confirmButton().setFocus();
    QTest::keyClick(&review.confirmButton(), Qt::Key_Return);
    QTest::keyClick(&sheet, Qt::Key_Enter);
    // A run started by mistake would begin through the event loop. The wait gives it time to show
    // before the three checks that nothing was asked, nothing is pending and the same plan is
    // still under review.
    QTest::qWait(50);
    EXPECT_EQ(authenticator->requests(), 0);
    EXPECT_FALSE(shell.model().cleanupApprovalPending());
    ASSERT_TRUE(shell.model().isPlanUnderReview(plan));

    QTest::keyClick(&sheet, Qt::Key_Escape);
    // The model's flow is gone as soon as the key is handled, but the window takes its sheet away
    // later, through the event loop. The first is checked at once, the second is waited for.
    EXPECT_EQ(shell.model().flow(), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return testing::mainWindowOf(shell).planSheet() == nullptr; }, 30'000));
}

TEST(PlanSheetTest, TwoQuickClicksOnConfirmStartOneRun) {
    auto authenticator = std::make_shared<testing::FakeAuthenticator>();
    ShellFixture shell({.adjust = [&](Dependencies& services) { services.authenticator = authenticator; }});
    shell.showAndLaunch();
    const DeletionPlan plan = testing::planOf({homeItem(shell, "cache", testing::trash, {testing::trash})});
    PlanReview& review = reviewOf(testing::showFlow(shell, PlanFlow{PlanFlow::Review{plan}}));
    // No wait stands between the two clicks, so the second arrives before the run of the first has
    // had the event loop to itself. The single authentication request and single result below show
    // that it was ignored.
    QTest::mouseClick(&review.confirmButton(), Qt::LeftButton);
    QTest::mouseClick(&review.confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shell.model().flow() && std::holds_alternative<PlanFlow::Done>(shell.model().flow()->value); },
        30'000));
    EXPECT_EQ(authenticator->requests(), 1);
    const auto& done = std::get<PlanFlow::Done>(shell.model().flow()->value);
    EXPECT_EQ(done.report.results.size(), 1u);
    ASSERT_NE(testing::mainWindowOf(shell).planSheet()->resultsView(), nullptr);
}

TEST(PlanSheetTest, ProgressNamesTheItemInHandAndSaysWhenItStops) {
    ShellFixture shell;
    shell.showAndLaunch();
    std::vector<PlanItem> items;
    for (const char* name : {"One", "Two", "Foo", "Four", "Five"}) {
        items.push_back(homeItem(shell, name, testing::trash, {testing::trash}));
    }
    ExecutionProgress progress{std::make_shared<const DeletionPlan>(testing::planOf(items))};
    // Two results and the third item in hand fix the numbers below: the bar counts finished items,
    // 2 of 5, while the label counts the one in hand, so it says "Item 3 of 5". A skipped item
    // counts as finished too.
    progress.results = {resultOf("One", {ItemOutcome::MovedToTrash{"/t/One"}}),
                        resultOf("Two", ItemOutcome::skipped("Changed since review."))};
    progress.current = progress.plan->items[2];
    ExecutionProgressView* view = testing::showFlow(shell, PlanFlow{PlanFlow::Running{progress}}).progressView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->bar().value(), 2);
    EXPECT_EQ(view->bar().maximum(), 5);
    EXPECT_EQ(view->currentLabel().text(), "Item 3 of 5: Foo — checking again, then move to trash");
    ASSERT_EQ(view->outcomes().rowCount(), 2);
    EXPECT_EQ(view->outcomes().model()->index(1, 0).data(OutcomeList::outcomeTextRole).toString(),
              "Skipped: Changed since review.");
    EXPECT_FALSE(view->stoppingLabel().isVisible());
    EXPECT_TRUE(view->cancelRemainingButton().isEnabled());
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(*testing::mainWindowOf(shell).planSheet()),
              std::vector<std::string>{});

    // With no item in hand the label says "Finishing…", and the cancel request shows the stopping
    // line and disables the button. The view pointer kept from before must still be the sheet's
    // view, so focus and scroll position are not lost between updates.
    progress.current.reset();
    progress.cancelRequested = true;
    testing::showFlow(shell, PlanFlow{PlanFlow::Running{progress}});
    ASSERT_EQ(testing::mainWindowOf(shell).planSheet()->progressView(), view) << "the same run updates in place";
    EXPECT_EQ(view->currentLabel().text(), "Finishing…");
    EXPECT_TRUE(view->stoppingLabel().isVisible());
    EXPECT_EQ(view->stoppingLabel().text(), "Stopping after the current item…");
    EXPECT_FALSE(view->cancelRemainingButton().isEnabled());

    // The window's close button and Escape leave a run on screen.
    PlanSheet& sheet = *testing::mainWindowOf(shell).planSheet();
    QTest::keyClick(&sheet, Qt::Key_Escape);
    sheet.close();
    EXPECT_TRUE(sheet.isVisible());

    // An empty plan has a maximum of 1, not 0, because a QProgressBar whose minimum and maximum
    // are both 0 shows a moving busy bar instead of an empty one.
    ExecutionProgress empty{std::make_shared<const DeletionPlan>(testing::planOf({}))};
    ExecutionProgressView* none = testing::showFlow(shell, PlanFlow{PlanFlow::Running{empty}}).progressView();
    EXPECT_EQ(none->bar().value(), 0);
    EXPECT_EQ(none->bar().maximum(), 1);

    // A line break in the name of the item in hand shows as a space on its line.
    ExecutionProgress broken{std::make_shared<const DeletionPlan>(
        testing::planOf({homeItem(shell, "weird\nname.dmg", testing::trash, {testing::trash})}))};
    // The item in hand is taken from the progress's own plan, so its place there gives "Item 1 of
    // 1".
    broken.current = broken.plan->items[0];
    ExecutionProgressView* named = testing::showFlow(shell, PlanFlow{PlanFlow::Running{broken}}).progressView();
    EXPECT_EQ(named->currentLabel().text().toStdString(),
              "Item 1 of 1: weird name.dmg — checking again, then move to trash");
}

TEST(PlanSheetTest, ResultsCountTheOutcomesAndDoneIsTheDefault) {
    ShellFixture shell;
    shell.showAndLaunch();
    ExecutionReport report;
    // One outcome of five kinds. The Trash and the removal both count as succeeded, giving 2, with
    // one skipped and one failed. The cancelled item is in none of the four counts but still has
    // its row, so the list has five.
    report.results = {resultOf("a", {ItemOutcome::MovedToTrash{"/t/a"}}),
                      resultOf("b", {ItemOutcome::Removed{ByteCount{2'000}}}),
                      resultOf("c", ItemOutcome::skipped("Changed.")), resultOf("d", ItemOutcome::failed("Busy.")),
                      resultOf("e", {ItemOutcome::Cancelled{}})};
    report.freeSpaceBefore = testing::freeSpaceOf(10'000'000);
    // The free space fell during the run, from 10,000,000 to 7,500,000. The figure shows the
    // difference with its sign, −2.50 MB, using the true minus sign (U+2212) and not a hyphen.
    report.freeSpaceAfter = testing::freeSpaceOf(7'500'000);
    report.wasCancelled = true;
    report.estimatedRemovedBytes = ByteCount{2'000};
    // Reviewed at 5,000 bytes; the removal reported 2,000.
    PlanItem removed;
    // The id matches the one resultOf gives "b", which lets the view find the size reviewed for
    // that result. The other results have no item in this plan and add nothing to the figure, so
    // it stays at 5,000.
    removed.id = CandidateID{"path:/b"};
    removed.estimatedBytes = ByteCount{5'000};
    ResultsView* view =
        testing::showFlow(
            shell, PlanFlow{PlanFlow::Done{report, std::make_shared<const DeletionPlan>(testing::planOf({removed})),
                                           "/tmp/r.json"}})
            .resultsView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->removedFigure().valueLabel().text().toStdString(), ByteCount{5'000}.decimalText())
        << "the sum of the reviewed sizes, as the figure's note says";
    EXPECT_EQ(view->titleLabel().text(), "Stopped — remaining items were not touched");
    EXPECT_FALSE(view->showsBrakeSummary());
    EXPECT_EQ(view->countsLabel().text(), "2 succeeded · 0 partly · 1 skipped · 1 failed");
    EXPECT_EQ(view->measuredFigure().valueLabel().text(), QString::fromUtf8("\u22122.50 MB"));
    EXPECT_EQ(view->outcomes().rowCount(), 5);
    EXPECT_EQ(view->outcomes().model()->index(4, 0).data(OutcomeList::outcomeTextRole).toString(),
              "Not attempted (cancelled)");
    // Both buttons depend on the report: a report path was given, and item "a" went to the Trash,
    // so there is something to put back. The second report below has neither and hides both.
    EXPECT_TRUE(view->showReportButton().isVisible());
    EXPECT_TRUE(view->putBackButton().isVisible());
    EXPECT_TRUE(view->doneButton().isDefault());
    EXPECT_EQ(testing::keyboardAndAccessibilityProblems(*testing::mainWindowOf(shell).planSheet()),
              std::vector<std::string>{});

    // The brake's stop: the same title with its summary; nothing removed shows zero.
    ExecutionReport braked;
    // This report does not set wasCancelled. The stop is told only by the skip reason, built from
    // the brake's own message, and the view must find it there to show the title and the summary.
    braked.results = {
        resultOf("a", ItemOutcome::skipped(L::exec::reasonNothingRemovedSuffix(L::cleanupBrake::wholeReason())))};
    view = testing::showFlow(
               shell, PlanFlow{PlanFlow::Done{braked, std::make_shared<const DeletionPlan>(testing::planOf({}))}})
               .resultsView();
    EXPECT_EQ(view->titleLabel().text(), "Stopped — remaining items were not touched");
    EXPECT_TRUE(view->showsBrakeSummary());
    EXPECT_EQ(view->brakeSummary().text(),
              "Stopped: cleaning was paused for this version. The remaining items were kept.");
    EXPECT_EQ(view->measuredFigure().valueLabel().text(), "0 bytes");
    EXPECT_FALSE(view->showReportButton().isVisible());
    EXPECT_FALSE(view->putBackButton().isVisible());

    PlanSheet& sheet = *testing::mainWindowOf(shell).planSheet();
    // The key goes to the sheet, not to the button, so it reaches Done only because that is the
    // default button.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(shell.model().flow(), std::nullopt) << "Return pressed Done";
    // Waits out a scan that runs once the results are closed, so that none is still at work when
    // the shell is torn down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.model().scanState() != AppModel::ScanState::scanning; }, 60'000));
}

// Return presses Done wherever the focus is, Space the focused button, and Escape closes the
// results as Done does.
TEST(PlanSheetTest, TheResultsAnswerReturnAndEscapeWithDoneAndSpaceWithTheFocusedButton) {
    ShellFixture shell;
    shell.showAndLaunch();
    ExecutionReport report;
    report.results = {resultOf("a", {ItemOutcome::MovedToTrash{"/t/a"}})};
    const PlanFlow done{PlanFlow::Done{report, std::make_shared<const DeletionPlan>(testing::planOf({}))}};
    const struct {
        const char* name;
        Qt::Key key;
        std::optional<SidebarItem> screen;
    } cases[] = {
        {"Return on Put Back", Qt::Key_Return, std::nullopt},
        {"Enter on Put Back", Qt::Key_Enter, std::nullopt},
        {"Escape", Qt::Key_Escape, std::nullopt},
        {"Space on Put Back", Qt::Key_Space, SidebarItem::putBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the screen chosen before, so the comparison after the key tells what this key
        // did. Only Space, which presses Put Back itself, may lead to a screen; the others must
        // leave it unset.
        shell.model().setSidebar(std::nullopt);
        ResultsView* view = testing::showFlow(shell, done).resultsView();
        ASSERT_NE(view, nullptr);
        view->putBackButton().setFocus(Qt::TabFocusReason);
        // The focus may arrive only after the window system has answered, so it is waited for.
        // Sending the key earlier would not test a key pressed on the focused button.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->putBackButton().hasFocus(); }, 30'000));
        QTest::keyClick(&view->putBackButton(), c.key);
        EXPECT_EQ(shell.model().flow(), std::nullopt);
        EXPECT_EQ(shell.model().sidebar(), c.screen);
        // The old sheet must be gone and any scan finished before the next case, which otherwise
        // could meet leftovers of this one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return testing::mainWindowOf(shell).planSheet() == nullptr; }, 30'000));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return shell.model().scanState() != AppModel::ScanState::scanning; }, 60'000));
    }
}

// The method is one Tab stop, at the plan's method; the arrows move the focus to the other one,
// and only Space chooses it.
TEST(PlanSheetTest, TheMethodIsOneTabStopWithTheArrowsInside) {
    ShellFixture shell;
    shell.showAndLaunch();
    const DeletionPlan plan =
        testing::planOf({homeItem(shell, "cache", testing::trash, {testing::trash, testing::permanent})});
    PlanSheet& sheet = testing::showFlow(shell, PlanFlow{PlanFlow::Review{plan}});
    MethodPicker& picker = reviewOf(sheet).methodPicker();
    QPushButton& trash = picker.trashSegment();
    QPushButton& permanent = picker.permanentSegment();
    ASSERT_TRUE(trash.isChecked());
    int stops = 0;
    // Forty steps are meant to lead round the sheet's controls at least once. How often the chosen
    // segment comes up depends on their number, so the test asks for at least one stop, while the
    // other segment must not be met at all.
    for (int step = 0; step < 40; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == &trash) ++stops;
        EXPECT_NE(QApplication::focusWidget(), &permanent) << "Tab skips the segment not chosen";
    }
    EXPECT_GE(stops, 1);
    trash.setFocus(Qt::TabFocusReason);
    // The focus starts on the Trash segment. Right moves it to the permanent one, Left back, and
    // Down to the permanent one again, where the Space below needs it. With just two segments each
    // arrow leads to the other, so `other` is worked out before the key is sent.
    for (const Qt::Key arrow : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down}) {
        QWidget* other = trash.hasFocus() ? static_cast<QWidget*>(&permanent) : &trash;
        QTest::keyClick(QApplication::focusWidget(), arrow);
        EXPECT_EQ(QApplication::focusWidget(), other);
    }
    ASSERT_TRUE(permanent.hasFocus());
    EXPECT_TRUE(shell.model().isPlanUnderReview(plan)) << "an arrow chooses nothing";
    EXPECT_EQ(shell.model().planRemovalMethod(plan), testing::trash);
    QTest::keyClick(&permanent, Qt::Key_Space);
    // Choosing a method makes the model plan again, and the stage may be rebuilt meanwhile. The
    // review is therefore asked from the sheet at each poll and checked for null, and the
    // references taken above are not used again.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            PlanReview* review = sheet.review();
            return review && review->methodPicker().permanentSegment().isChecked();
        },
        30'000));
}

TEST(PlanSheetTest, TheListsTakeTheFocusAndTheArrowsReadTheirRows) {
    ShellFixture shell;
    shell.showAndLaunch();
    const std::vector<PlanItem> items{homeItem(shell, "One", testing::trash, {testing::trash}),
                                      homeItem(shell, "Two", testing::permanent, {testing::permanent})};
    ExecutionReport report;
    report.results = {resultOf("One", {ItemOutcome::MovedToTrash{"/t/One"}}),
                      resultOf("Two", ItemOutcome::skipped("Changed."))};
    const struct {
        const char* name;
        PlanFlow flow;
        std::function<QAbstractItemView&(PlanSheet&)> list;
        QString secondRow;
    } cases[] = {
        {"the review's items", PlanFlow{PlanFlow::Review{testing::planOf(items)}},
         [](PlanSheet& sheet) -> QAbstractItemView& { return sheet.review()->itemList(); },
         "Two, Delete permanently, 1.50 MB"},
        {"the results' outcomes",
         PlanFlow{PlanFlow::Done{report, std::make_shared<const DeletionPlan>(testing::planOf(items))}},
         [](PlanSheet& sheet) -> QAbstractItemView& { return sheet.resultsView()->outcomes(); },
         "Two: Skipped: Changed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlanSheet& sheet = testing::showFlow(shell, c.flow);
        QAbstractItemView& list = c.list(sheet);
        // The tester checks the model's consistency now and stays attached while the keys below
        // move through the list. In Fatal mode a broken model aborts the test program at once.
        QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Tab reaches the list among the sheet's controls, in order, and it has a name.
        EXPECT_EQ(testing::keyboardAndAccessibilityProblems(sheet), std::vector<std::string>{});
        // Tabs on until the list has the focus, with a limit of twenty so that an unreachable list
        // fails the assertion below instead of looping for ever.
        for (int step = 0; step < 20 && !list.hasFocus(); ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(list.hasFocus());
        EXPECT_EQ(list.currentIndex().row(), 0);
        QTest::keyClick(&list, Qt::Key_Down);
        EXPECT_EQ(list.currentIndex().row(), 1);
        // focusChild gives the row a screen reader would speak for the current index. Its name
        // must hold the whole row, as the separate texts are only painted and not widgets of their
        // own.
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&list)->focusChild();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(QAccessible::Name), c.secondRow);
    }
}

TEST(PlanSheetTest, ThePasswordIsAskedOverTheSheetAndForgottenAsItCloses) {
    ShellFixture shell;
    shell.showAndLaunch();
    PlanSheet& sheet = testing::showFlow(shell, PlanFlow{PlanFlow::Review{testing::planOf({})}});
    QTest::qWait(50);
    const auto prompt = GuiPasswordPrompt::make(std::make_shared<DialogPasswordPrompter>(*shell.localizer));
    // The same prompt is used twice, first answered and then cancelled, so the second pass also
    // shows that it can ask again.
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed);
        // The prompt blocks until it is answered, so it runs on a thread of its own while this one
        // keeps the event loop going for the dialog. The async policy is needed: a deferred call
        // would start only at get(), on this thread, and no dialog would come up during the wait.
        auto answer =
            std::async(std::launch::async, [&] { return prompt("Confirm removing 1 reviewed item.", "Cancel"); });
        PasswordDialog* dialog = nullptr;
        // The predicate stores the dialog it finds, so the pointer is set once the wait succeeds.
        // The search starts from the sheet, which also proves that the dialog is its child.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = sheet.findChild<PasswordDialog*>()) != nullptr; }, 30'000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->reasonLabel().text(), "Confirm removing 1 reviewed item.");
        EXPECT_EQ(dialog->passwordField().echoMode(), QLineEdit::Password);
        // The field is named by its label and described by the reason.
        EXPECT_EQ(dialog->passwordField().accessibleName(), "Password");
        EXPECT_EQ(dialog->passwordField().accessibleDescription(), "Confirm removing 1 reviewed item.");
        EXPECT_EQ(testing::keyboardAndAccessibilityProblems(*dialog), std::vector<std::string>{});
        QLineEdit& field = dialog->passwordField();
        QTest::keyClicks(&field, "secret");
        if (typed) {
            QTest::keyClick(&field, Qt::Key_Return);
        } else {
            dialog->cancelButton().click();
        }
        // The field is read right after the answer, before waiting for the dialog to go away: the
        // password must be wiped on accepting and on cancelling alike, not merely vanish with the
        // widget.
        EXPECT_TRUE(field.text().isEmpty());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30'000));
        EXPECT_EQ(answer.get(), typed ? std::optional<std::string>("secret") : std::nullopt);
        // The next pass looks for a PasswordDialog again and must not find this one, so its
        // removal is waited for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.findChild<PasswordDialog*>() == nullptr; }, 30'000));
    }
}

// A file name may hold a line break: an outcome's name is drawn on its one line exactly as the
// same name with a space, never over the outcome below it.
TEST(PlanSheetTest, AnOutcomesNameWithALineBreakKeepsToItsLine) {
    const auto localizer = testing::bundleLocalizer("en");
    // Size, outcome and localizer stay the same and only the name varies. The whole list is
    // grabbed, so a second line spilling out of the row would change the picture.
    const auto picture = [&](const std::string& name) {
        OutcomeList list(*localizer);
        list.resize(360, 80);
        list.setResults({resultOf(name, {ItemOutcome::MovedToTrash{"/t/installer.dmg"}})});
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
        return list.grab().toImage();
    };
    // Compared with == inside EXPECT_TRUE, so a failure reports only false and does not try to
    // print two images.
    EXPECT_TRUE(picture("weird\nname installer.dmg") == picture("weird name installer.dmg"));
}

}  // namespace
}  // namespace qm
