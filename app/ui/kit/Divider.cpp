/*
 * Shows the colour as the filled background of a plain frame, so no frame line is drawn.
 */
#include "app/ui/kit/Divider.h"

#include <QFrame>

#include "app/ui/kit/Theme.h"

namespace qm {

QWidget* divider() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::border());
    line->setPalette(palette);
    return line;
}

}  // namespace qm
