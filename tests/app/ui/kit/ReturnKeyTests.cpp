/*
 * Sends key presses to shown dialogs to settle which button Return, Enter, Space and Escape press.
 * Two tests count the clicks in a dialog of two buttons, with a default button, without one, and
 * with a hidden one. The third opens confirmation boxes, destructive or not, and counts how often
 * each of the two callbacks runs.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app/ui/kit/Confirmation.h"
#include "app/ui/kit/ThemedButton.h"

namespace qm {
namespace {

// A dialog of two kit buttons, the second of which may be the default.
struct TwoButtonDialog {
    // The order of these members matters: the buttons need the dialog as their parent, and the
    // spies need the buttons. On the way out the spies go first, then the dialog, which deletes
    // its buttons.
    QDialog dialog;
    ThemedButton* first = new ThemedButton(ButtonStyle::secondary, "Show", &dialog);
    ThemedButton* second = new ThemedButton(ButtonStyle::primary, "Done", &dialog);
    QSignalSpy firstClicks{first, &QAbstractButton::clicked};
    QSignalSpy secondClicks{second, &QAbstractButton::clicked};

    TwoButtonDialog() {
        auto* column = new QVBoxLayout(&dialog);
        column->addWidget(first);
        column->addWidget(second);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Focus starts on the first button, so a Return that clicks the second shows that the
        // default won over the focus.
        first->setFocus();
    }
};

TEST(ReturnKey, ReturnPressesTheShownDefaultAndSpaceTheFocusedButton) {
    TwoButtonDialog shown;
    shown.second->setDefault(true);
    QTest::keyClick(shown.first, Qt::Key_Return);
    // Qt reports the keypad's key as Enter, apart from Return. Both must reach the default, hence
    // two clicks below.
    QTest::keyClick(shown.first, Qt::Key_Enter);
    EXPECT_EQ(shown.firstClicks.count(), 0);
    EXPECT_EQ(shown.secondClicks.count(), 2);
    QTest::keyClick(shown.first, Qt::Key_Space);
    EXPECT_EQ(shown.firstClicks.count(), 1);
    EXPECT_EQ(shown.secondClicks.count(), 2);
    // With the focus on the default itself, Return must still click once, not once for each role:
    // the count goes from 2 to 3.
    shown.second->setFocus();
    QTest::keyClick(shown.second, Qt::Key_Return);
    EXPECT_EQ(shown.secondClicks.count(), 3);
}

TEST(ReturnKey, WithNoDefaultShownTheFocusedButtonTakesReturn) {
    TwoButtonDialog shown;
    QTest::keyClick(shown.first, Qt::Key_Return);
    EXPECT_EQ(shown.firstClicks.count(), 1);
    // A hidden default presses nothing: the focused button answers.
    shown.second->setDefault(true);
    // The button keeps its default flag while hidden, so this shows that visibility counts as well
    // as the flag.
    shown.second->hide();
    QTest::keyClick(shown.first, Qt::Key_Return);
    EXPECT_EQ(shown.firstClicks.count(), 2);
    EXPECT_EQ(shown.secondClicks.count(), 0);
}

TEST(Confirmation, ReturnGivesTheSafeAnswerAndEscapeAlwaysCancels) {
    struct Case {
        const char* name;
        bool destructive;
        Qt::Key key;
        // Of the five cases only Return on a box that is not destructive confirms.
        bool confirmed;
    } cases[] = {
        {"Return, destructive", true, Qt::Key_Return, false},      {"Enter, destructive", true, Qt::Key_Enter, false},
        {"Return, not destructive", false, Qt::Key_Return, true},  {"Escape, destructive", true, Qt::Key_Escape, false},
        {"Escape, not destructive", false, Qt::Key_Escape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parent and both counters are new for each case, so no count carries over to the
        // next.
        QWidget parent;
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        int confirmations = 0;
        int closings = 0;
        QMessageBox* box = openConfirmation(
            parent,
            {.title = "Turn off?",
             .message = "",
             .confirm = "Turn Off",
             .cancel = "Cancel",
             .destructive = c.destructive},
            [&confirmations] { ++confirmations; }, [&closings] { ++closings; });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        QTest::keyClick(box, c.key);
        EXPECT_EQ(confirmations, c.confirmed ? 1 : 0);
        // The closing callback runs once whatever the answer: a confirmed box gives one
        // confirmation and one closing, a cancelled one gives none and one.
        EXPECT_EQ(closings, 1);
    }
}

}  // namespace
}  // namespace qm
