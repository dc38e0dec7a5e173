#include "support/qt/ClippedTextCheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QWidget>

namespace qm::testing {

namespace {

std::string sizeText(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

std::string describe(QWidget& widget, const QString& text) {
    return std::string(widget.metaObject()->className()) + " \"" + text.toStdString() + "\"";
}

// The size the text needs at the widget's width: a wrapping label grows downwards only, and a
// widget that shows its text whole below its preferred size (a class tab) says so in its least.
QSize neededSize(QWidget& widget) {
    if (auto* label = qobject_cast<QLabel*>(&widget); label && label->wordWrap()) {
        return {0, label->heightForWidth(label->width())};
    }
    const QSize least = widget.minimumSizeHint();
    return least.isValid() ? widget.sizeHint().boundedTo(least) : widget.sizeHint();
}

// The part of the widget its ancestors leave visible, up to the window; a scrolling viewport
// shows the rest on demand, so it cuts nothing.
QRect visiblePart(QWidget& widget, QWidget& window) {
    QRect visible(QPoint(0, 0), widget.size());
    QPoint offset(0, 0);
    for (QWidget* child = &widget; child != &window && !child->isWindow() && child->parentWidget();
         child = child->parentWidget()) {
        offset += child->pos();
        QWidget* parent = child->parentWidget();
        // The parent is a viewport when its own parent is a scroll area; ancestors further out are
        // then not looked at either.
        if (qobject_cast<QAbstractScrollArea*>(parent->parentWidget())) break;
        // -offset puts the parent's area into the widget's coordinates. A widget 100 wide at x =
        // 80 in a parent 150 wide sees the parent span -80 to 69, so 70 columns stay visible.
        visible &= QRect(-offset, parent->size());
    }
    return visible;
}

}  // namespace

std::vector<std::string> clippedTexts(QWidget& window) {
    std::vector<std::string> problems;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
        if (text.isEmpty()) continue;
        const QSize needed = neededSize(*widget);
        if (needed.width() > widget->width() || needed.height() > widget->height()) {
            problems.push_back(describe(*widget, text) + " needs " + sizeText(needed) + ", has " +
                               sizeText(widget->size()));
        } else if (visiblePart(*widget, window).size() != widget->size()) {
            problems.push_back(describe(*widget, text) + " is cut to " + sizeText(visiblePart(*widget, window).size()) +
                               " of " + sizeText(widget->size()));
        }
    }
    return problems;
}

}  // namespace qm::testing
