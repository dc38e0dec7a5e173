#include "support/qt/KeyboardAccessCheck.h"

#include <algorithm>
#include <optional>
#include <utility>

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

// The controls of one block in reading order: a control belongs to the line whose first
// control's height holds its vertical centre; lines go down, and each line goes right.
void readLines(std::vector<Placed> placed, std::vector<QWidget*>& order) {
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.frame.top() < b.frame.top(); });
    std::vector<std::vector<Placed>> lines;
    for (const auto& item : placed) {
        const int centre = item.frame.center().y();
        if (lines.empty() || centre > lines.back().front().frame.bottom()) lines.emplace_back();
        lines.back().push_back(item);
    }
    for (auto& line : lines) {
        std::sort(line.begin(), line.end(),
                  [](const Placed& a, const Placed& b) { return a.frame.left() < b.frame.left(); });
        for (const auto& item : line) order.push_back(item.widget);
    }
}

// Splits controls in two along one axis at the first gap that crosses all of them: the band on
// top when `vertical`, the column on the left otherwise; none when no gap does.
std::optional<std::pair<std::vector<Placed>, std::vector<Placed>>> splitAtFirstGap(std::vector<Placed> placed,
                                                                                   bool vertical) {
    const auto start = [vertical](const Placed& item) { return vertical ? item.frame.top() : item.frame.left(); };
    const auto end = [vertical](const Placed& item) {
        return vertical ? item.frame.top() + item.frame.height() : item.frame.left() + item.frame.width();
    };
    std::sort(placed.begin(), placed.end(), [&](const Placed& a, const Placed& b) { return start(a) < start(b); });
    int reached = end(placed.front());
    for (auto item = placed.begin() + 1; item != placed.end(); ++item) {
        if (start(*item) >= reached)
            return std::pair{std::vector<Placed>(placed.begin(), item), std::vector<Placed>(item, placed.end())};
        reached = std::max(reached, end(*item));
    }
    return std::nullopt;
}

// Reads controls as a page is read: a band that a horizontal gap separates comes before what is
// below it, else a column that a vertical gap separates before what is right of it (a sidebar
// before its screen), each read the same way; controls that no gap separates go by lines.
void readBlock(std::vector<Placed> placed, std::vector<QWidget*>& order) {
    if (placed.size() > 1) {
        for (const bool vertical : {true, false}) {
            if (auto parts = splitAtFirstGap(placed, vertical)) {
                readBlock(std::move(parts->first), order);
                readBlock(std::move(parts->second), order);
                return;
            }
        }
    }
    readLines(std::move(placed), order);
}

std::vector<QWidget*> readingOrder(std::vector<Placed> placed) {
    std::vector<QWidget*> order;
    readBlock(std::move(placed), order);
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
        problems.emplace_back("the window never became active");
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
