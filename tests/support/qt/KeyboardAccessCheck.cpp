#include "support/qt/KeyboardAccessCheck.h"

#include <algorithm>

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

namespace qm::testing {

namespace {

struct Placed {
    QWidget* widget;
    QRect frame;
};

std::string describe(QWidget* widget) {
    if (!widget) return "nothing";
    std::string name;
    if (auto* accessible = QAccessible::queryAccessibleInterface(widget)) {
        name = accessible->text(QAccessible::Name).toStdString();
    }
    return std::string(widget->metaObject()->className()) + " \"" + name + "\"";
}

// The controls in reading order: a control belongs to the line whose first control's height
// holds its vertical centre; lines go down, and each line goes right.
std::vector<QWidget*> readingOrder(std::vector<Placed> placed) {
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.frame.top() < b.frame.top(); });
    std::vector<std::vector<Placed>> lines;
    for (const auto& item : placed) {
        const int centre = item.frame.center().y();
        if (lines.empty() || centre > lines.back().front().frame.bottom()) lines.emplace_back();
        lines.back().push_back(item);
    }
    std::vector<QWidget*> order;
    for (auto& line : lines) {
        std::sort(line.begin(), line.end(),
                  [](const Placed& a, const Placed& b) { return a.frame.left() < b.frame.left(); });
        for (const auto& item : line) order.push_back(item.widget);
    }
    return order;
}

// Tab enters a group of exclusive radio buttons at its checked button; the arrow keys move
// within it, so the others are no stops of their own.
bool reachedByArrowsOnly(QWidget* widget) {
    auto* radio = qobject_cast<QRadioButton*>(widget);
    return radio && !radio->isChecked() && (radio->autoExclusive() || radio->group());
}

}  // namespace

std::vector<std::string> keyboardAndAccessibilityProblems(QWidget& window) {
    std::vector<std::string> problems;
    std::vector<Placed> placed;
    for (auto* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus)) continue;
        if (!reachedByArrowsOnly(widget)) {
            placed.push_back({widget, QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size())});
        }
        auto* accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty()) {
            problems.push_back(describe(widget) + " has no accessible name");
        }
    }
    if (placed.empty()) return problems;
    const auto expected = readingOrder(std::move(placed));

    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        problems.push_back("the window never became active");
        return problems;
    }
    expected.front()->setFocus(Qt::TabFocusReason);
    for (std::size_t step = 1; step <= expected.size(); ++step) {
        auto* from = QApplication::focusWidget();
        QTest::keyClick(from ? from : &window, Qt::Key_Tab);
        auto* reached = QApplication::focusWidget();
        auto* wanted = expected[step % expected.size()];
        if (reached != wanted) {
            problems.push_back("Tab from " + describe(from) + " reaches " + describe(reached) +
                               ", reading order says " + describe(wanted));
            wanted->setFocus(Qt::TabFocusReason);
        }
    }
    return problems;
}

}  // namespace qm::testing
