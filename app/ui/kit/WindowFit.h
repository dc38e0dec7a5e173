#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace qm {

// A window's size on the screen it opens on: its preferred size where that fits the screen's
// free area, else that area; its minimum no larger than the area either, so that a small screen
// still shows the whole window (the content gives up height where it can scroll).
struct WindowFit {
    QSize size;
    QSize minimum;

    // `frame` is what the desktop adds around the content (the title bar).
    static WindowFit on(QRect available, QSize frame, QSize preferred, QSize minimum);

    // Sizes a window that is not shown yet for the screen it will open on.
    static void apply(QWidget& window, QSize preferred, QSize minimum);
};

}  // namespace qm
