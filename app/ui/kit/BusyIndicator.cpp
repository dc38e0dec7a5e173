/*
 * Builds a text-free progress bar whose range of 0 to 0 makes Qt show it as busy, without a
 * percentage.
 */
#include "app/ui/kit/BusyIndicator.h"

#include <QProgressBar>

#include "app/ui/kit/Theme.h"

namespace qm {

QWidget* busyIndicator() {
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(28, 6);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Highlight, Theme::sky());
    bar->setPalette(palette);
    return bar;
}

}  // namespace qm
