#include "app/ui/kit/WindowFit.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace qm {

WindowFit WindowFit::on(QRect available, QSize frame, QSize preferred, QSize minimum) {
    const QSize room = (available.size() - frame).expandedTo(QSize(1, 1));
    return {preferred.boundedTo(room), minimum.boundedTo(room)};
}

void WindowFit::apply(QWidget& window, QSize preferred, QSize minimum) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        window.setMinimumSize(minimum);
        window.resize(preferred);
        return;
    }
    // The frame is only known once the window is shown; the style's title bar stands in for it.
    const QSize frame(0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
    const WindowFit fit = on(screen->availableGeometry(), frame, preferred, minimum);
    window.setMinimumSize(fit.minimum);
    window.resize(fit.size);
}

}  // namespace qm
